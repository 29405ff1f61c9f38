// Writes the RCF archive of the side-by-side benchmark with our own builder.
//
//   rcf_pack POOL MANIFEST OUTPUT
//
// POOL is a file of random bytes; each MANIFEST line "OFFSET SIZE NAME" adds
// an entry whose data are SIZE bytes of the pool from OFFSET, under the
// archive name NAME (the rest of the line, taken as bytes). Entries keep the
// manifest's order, so entry index i is line i.
#include "tests/support/RcfBuilder.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: rcf_pack POOL MANIFEST OUTPUT\n");
        return 2;
    }
    try {
        const std::string pool = rcftest::ReadBytes(argv[1]);
        std::ifstream manifest(argv[2]);
        if (!manifest) throw std::runtime_error(std::string("cannot read ") + argv[2]);
        std::vector<rcftest::FileSpec> files;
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
        rcftest::WriteBytes(argv[3], rcftest::BuildSimple(files));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rcf_pack: %s\n", error.what());
        return 1;
    }
    return 0;
}
