// Writes the RCF archive of the side-by-side benchmark with our own builder.
//
//   rcf_pack [--align N] POOL MANIFEST OUTPUT
//
// POOL is a file of random bytes; each MANIFEST line "OFFSET SIZE NAME" adds
// an entry whose data are SIZE bytes of the pool from OFFSET, under the
// archive name NAME (the rest of the line, taken as bytes). Entries keep the
// manifest's order, so entry index i is line i. With --align every entry's
// data begin at a multiple of N bytes, as some archivers lay them out.
#include "testing/RcfBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The well-formed layout of BuildSimple, with each entry's data moved up to
// the next multiple of `alignment`.
rcftest::ArchiveDesc DescribeAligned(const std::vector<rcftest::FileDescription>& files,
                                     std::uint64_t alignment) {
    rcftest::ArchiveDesc desc = rcftest::DescribeSimple(files);
    std::uint64_t position = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        position = std::max<std::uint64_t>(position, desc.Directory[i].Offset);
        position = (position + alignment - 1) / alignment * alignment;
        if (position + files[i].Data.size() > 0xFFFFFFFFull)
            throw std::length_error("archive data past 4 GiB");
        desc.Directory[i].Offset = static_cast<std::uint32_t>(position);
        desc.Blobs[i].first = position;
        position += std::max<std::uint64_t>(files[i].Data.size(), 1);
    }
    desc.NameTableOffset =
        static_cast<std::uint32_t>(std::max<std::uint64_t>(position, *desc.NameTableOffset));
    return desc;
}

} // namespace

int main(int argc, char** argv) {
    std::uint64_t alignment = 1;
    if (argc == 6 && std::string(argv[1]) == "--align") {
        alignment = std::max<std::uint64_t>(1, std::strtoull(argv[2], nullptr, 10));
        argv += 2;
        argc -= 2;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: rcf_pack [--align N] POOL MANIFEST OUTPUT\n");
        return 2;
    }
    try {
        const std::string pool = rcftest::ReadBytes(argv[1]);
        std::ifstream manifest(argv[2]);
        if (!manifest) throw std::runtime_error(std::string("cannot read ") + argv[2]);
        std::vector<rcftest::FileDescription> files;
        std::string line;
        while (std::getline(manifest, line)) {
            std::istringstream fields(line);
            std::size_t offset = 0;
            std::size_t size = 0;
            if (!(fields >> offset >> size) || offset + size > pool.size())
                throw std::runtime_error("bad manifest line: " + line);
            fields.get(); // the single space before the name
            std::string name;
            std::getline(fields, name);
            files.push_back({std::move(name), pool.substr(offset, size), 0});
        }
        rcftest::WriteBytes(argv[3], rcftest::Build(DescribeAligned(files, alignment)));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rcf_pack: %s\n", error.what());
        return 1;
    }
    return 0;
}
