/*
 * Checks extract with --convert dds=png from the command line to the files on disk. Textures made
 * in memory go into an archive, the program extracts it, and the resulting tree is compared with
 * the images DecodeDds gives for the same bytes. One texture is cut short, so that the fallback of
 * writing it unchanged and reporting it is covered too.
 */
#include "core/formats/DdsDecoder.h"
#include "testing/DdsBuilder.h"
#include "tests/cli/CliRunner.h"
#include "tests/core/extract/ExtractFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using clitest::RunCli;
using clitest::TArchiveDir;
using Contents = std::map<std::string, std::string>;

constexpr std::uint64_t kEveryPixel = std::uint64_t{1} << 20;

const std::string kStone = ddstest::NoisyTexture("DXT5", 12, 8, 1);
// Initialised from kStone, so it must stay below it. One missing byte is enough for the texture to
// count as unreadable.
const std::string kCut = kStone.substr(0, kStone.size() - 1);

// The upper-case extension of cut.DDS matters: its appearance in the report shows that it is taken
// for a texture whatever the case.
const std::vector<rcftest::FileDescription> kTextures = {
    {"art\\stone.dds", kStone, 0},
    {"art\\cut.DDS", kCut, 0},
    {"readme.txt", "read me", 0},
};

TEST(ExtractConvert, BothFormsWriteTexturesAsPngAndNameThoseWrittenUnchanged) {
    TArchiveDir dir(kTextures);
    // Only the converted texture changes its extension; the cut one keeps both name and bytes.
    // PNGs are compared as images, so these tests do not depend on how a PNG is compressed.
    const Contents expected = {
        {"art", "<dir>"},
        {"art/stone.png", extracttest::ShownImage(DecodeDds(kStone, kEveryPixel))},
        {"art/cut.DDS", kCut},
        {"readme.txt", "read me"},
    };
    const std::string err =
        "vaultscope-cli: These textures were written unchanged because they could not be "
        "converted to PNG:\n"
        "art\\cut.DDS (not a readable DDS texture: the file ends inside its pixel data)\n";
    struct TCase {
        const char* What;
        std::vector<std::string> Args; // DEST for the destination
        std::string Below;             // where the archive's files land below DEST
    };
    // The second case has two equals signs: the first ends the option's name and the rest,
    // dds=png, is its value. With -o the files land in a folder named after archive.rcf without
    // its extension.
    const std::vector<TCase> cases = {
        {"ARCHIVE DEST", {"extract", "--convert", "dds=png", dir.Archive(), "DEST"}, ""},
        {"ARCHIVE DEST, one argument, several threads",
         {"extract", "--convert=dds=png", "-j", "3", dir.Archive(), "DEST"},
         ""},
        {"-o DEST ARCHIVE", {"extract", "-o", "DEST", "--convert", "dds=png", dir.Archive()}, "/archive"},
    };
    int n = 0;
    for (const TCase& c : cases) {
        // A fresh folder for each case, since files left by an earlier one would show up in the
        // compared tree.
        const std::string dest = dir.Path("out" + std::to_string(n++));
        std::vector<std::string> args = c.Args;
        for (std::string& arg : args)
            if (arg == "DEST") arg = dest;
        const auto run = RunCli(args);
        // Status 3, although every entry was written: a texture left unconverted is enough for it.
        EXPECT_EQ(run.ExitCode, 3) << c.What << ": " << run.Err;
        EXPECT_EQ(run.Out, "") << c.What;
        EXPECT_EQ(run.Err, err) << c.What;
        EXPECT_EQ(extracttest::ListTreeReadingPng(dest + c.Below), expected) << c.What;
    }
}

TEST(ExtractConvert, SucceedsQuietlyWhenEveryTextureConverts) {
    TArchiveDir dir({{"stone.dds", kStone, 0}, {"readme.txt", "read me", 0}});
    const std::string dest = dir.Path("out");
    const auto run = RunCli({"extract", "--convert", "dds=png", dir.Archive(), dest});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(extracttest::ListTreeReadingPng(dest),
              (Contents{{"stone.png", extracttest::ShownImage(DecodeDds(kStone, kEveryPixel))},
                        {"readme.txt", "read me"}}));
}

TEST(ExtractConvert, AnyOtherConversionIsWrongUsageAndWritesNothing) {
    TArchiveDir dir(kTextures);
    // Values are matched with their case, so DDS=PNG is refused. After the bare --convert, the
    // archive's path stands where the value belongs.
    for (const std::vector<std::string>& convert : {std::vector<std::string>{"--convert", "png"},
                                                    {"--convert", "dds=jpg"},
                                                    {"--convert", "DDS=PNG"},
                                                    {"--convert", "1"},
                                                    {"--convert="},
                                                    {"--convert"}}) {
        std::vector<std::string> args = {"extract"};
        args.insert(args.end(), convert.begin(), convert.end());
        args.push_back(dir.Archive());
        args.push_back(dir.Path("wrong"));
        const auto run = RunCli(args);
        const std::string what = convert.back();
        EXPECT_EQ(run.ExitCode, 2) << what << ": " << run.Err;
        EXPECT_NE(run.Err.find("--convert"), std::string::npos) << what << ": " << run.Err;
        EXPECT_NE(run.Err.find("run with --help for the usage"), std::string::npos) << what;
        // The missing folder shows that the arguments are judged before anything is created.
        EXPECT_FALSE(fs::exists(dir.Path("wrong"))) << what;
    }
}

} // namespace
