#pragma once

#include <string_view>
#include <sys/types.h>

// Opening a path below an open folder so that the result is guaranteed to lie
// inside that folder: no symbolic link is followed on the way or at the end,
// and no ".." leads out. The answer comes from the kernel in the same call that
// opens, so nothing another process changes between a check and the use can
// redirect it. Paths are "/"-separated host paths relative to the folder.

// A handle to a file or folder; -1 with errno set on failure. errno is ELOOP
// when a symbolic link lies on the path (also at its end, also a dangling
// one) and EXDEV for an absolute path or a ".." that would leave the folder
// (the component walk refuses every ".."). `flags` are
// those of open(2); O_CLOEXEC is always added.
int OpenBeneath(int folder, std::string_view relative, int flags, mode_t mode = 0);

// The two ways OpenBeneath works, open to tests so that both are checked on
// any kernel. The kernel's own (openat2 with RESOLVE_BENEATH and
// RESOLVE_NO_SYMLINKS, Linux 5.6 and later) fails with ENOSYS where missing;
// the other walks one component at a time with O_NOFOLLOW, each step relative
// to the handle the step before opened.
int OpenBeneathByKernel(int folder, std::string_view relative, int flags, mode_t mode = 0);
int OpenBeneathByComponents(int folder, std::string_view relative, int flags, mode_t mode = 0);
