/*
 * Starts a program with CreateProcessW and waits for its end. Windows hands over one command line
 * instead of a list, so AppendQuoted writes each argument in a form the child can split again.
 * TInherited holds the files behind the three standard streams and closes them on every way out,
 * exceptions included.
 */
#include "testing/ProgramRun.h"

#include "testing/WideText.h"

#include <stdexcept>

namespace rcftest {
namespace {

// One argument as CommandLineToArgvW reads it back: quoted, with the
// backslashes before a quote doubled.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    // Quoted even when nothing needs it, so empty arguments and those with spaces survive.
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            // Held back until the next character is known, as backslashes are special only before
            // a quote.
            ++backslashes;
            continue;
        }
        // One backslash and a quote become three backslashes and the quote; before another
        // character the run stays as it is.
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// A handle the child inherits, closed here when the run ends.
class TInherited {
  public:
    TInherited(const std::string& path, DWORD access, DWORD disposition) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        FHandle = ::CreateFileW(WideOf(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Throwing here skips the destructor, so an invalid handle is not closed.
        if (FHandle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
    }
    ~TInherited() { ::CloseHandle(FHandle); }
    TInherited(const TInherited&) = delete;
    TInherited& operator=(const TInherited&) = delete;
    HANDLE Get() const { return FHandle; }

  private:
    HANDLE FHandle;
};

} // namespace

int RunProgram(const std::string& path, const std::vector<std::string>& args, const std::string& outPath,
               const std::string& errPath) {
    const std::wstring program = WideOf(path);
    std::wstring line;
    // The child's argv[0].
    AppendQuoted(line, program);
    for (const std::string& arg : args) {
        line += L' ';
        AppendQuoted(line, WideOf(arg));
    }
    const TInherited input("NUL", GENERIC_READ, OPEN_EXISTING);
    const TInherited output(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    const TInherited error(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Get();
    startup.hStdOutput = output.Get();
    startup.hStdError = error.Get();
    PROCESS_INFORMATION process{};
    // TRUE lets the child inherit the three handles. The line is passed as writable memory because
    // CreateProcessW may change it.
    if (::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                         &process) == 0)
        throw std::runtime_error("cannot start " + path);
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    const BOOL known = ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    // Tested only after the handle is closed, so that throwing does not leak it.
    if (known == 0) throw std::runtime_error("no exit status of " + path);
    // Statuses above the int range turn negative: 0xC0000005 gives -1073741819.
    return static_cast<int>(status);
}

} // namespace rcftest
