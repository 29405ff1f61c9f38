#pragma once

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

namespace rcftest {

// Lowers this process's file-size limit for the object's life: a write past
// `bytes` then fails with EFBIG (SIGXFSZ ignored), a short write the kernel
// makes wherever the file system is, for any user.
class TFileSizeLimit {
  public:
    explicit TFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &FSaved);
        FSavedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = FSaved;
        lowered.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) throw std::runtime_error("cannot lower RLIMIT_FSIZE");
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FSavedHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

  private:
    rlimit FSaved{};
    void (*FSavedHandler)(int) = nullptr;
};

} // namespace rcftest
