/*
 * Runs the program to its end with its two outputs captured in files, reads them back as bytes,
 * and writes the archives and test data such runs need.
 */
#include "tests/cli/CliRunner.h"

#include "testing/ProgramRun.h"

namespace clitest {

TRun RunCli(const std::vector<std::string>& args) {
    rcftest::TempDir capture;
    const std::string out = capture.File("out");
    const std::string err = capture.File("err");
    TRun run;
    run.ExitCode = rcftest::RunProgram(VS_CLI_PATH, args, out, err);
    run.Out = rcftest::ReadBytes(out);
    run.Err = rcftest::ReadBytes(err);
    return run;
}

TArchiveDir::TArchiveDir(const std::vector<rcftest::FileDescription>& files)
    : TArchiveDir(rcftest::DescribeSimple(files)) {}

TArchiveDir::TArchiveDir(const rcftest::ArchiveDesc& desc) : FArchive(FDir.File("archive.rcf")) {
    rcftest::WriteBytes(FArchive, rcftest::Build(desc));
}

std::string Pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // The i / 251 term keeps the bytes from repeating every 256: with seed 1, byte 0 is 17 but
    // byte 61440 is 5, so swapped chunks show.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed * 17 + i / 251) & 0xFF);
    return bytes;
}

} // namespace clitest
