#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Writes RCF archives from a description, so every fixture is made by our own
// code. Two levels: Build() lays out exactly the records it is given (any
// order, any values, raw NameLength, a name table anywhere); BuildSimple()
// makes a well-formed archive from (name, data) pairs.
namespace rcftest {

struct DirRecord {
    std::uint32_t Ident = 0;
    std::uint32_t Offset = 0;
    std::uint32_t Size = 0;
};

struct NameRecord {
    std::int32_t NameLength = 1; // raw field; the name has NameLength-1 bytes
    std::string Chars;           // the bytes written after the field
    // A record whose NameLength matches its characters.
    static NameRecord Of(std::string name) {
        return {static_cast<std::int32_t>(name.size() + 1), std::move(name)};
    }
};

struct ArchiveDesc {
    std::array<unsigned char, 44> Leading{};      // header bytes 0..43
    std::array<unsigned char, 8> Middle{};        // header bytes 48..55
    std::optional<std::int32_t> EntryCount;       // default: Directory.size()
    std::optional<std::uint32_t> NameTableOffset; // default: behind directory and blobs
    std::vector<DirRecord> Directory;
    std::vector<NameRecord> Names; // in name-table order
    unsigned char SkipFill = 0xEE; // value of every skipped byte
    // Bytes placed at fixed positions (entry data, or anything else); the
    // file grows to hold them. Later blobs overwrite earlier ones.
    std::vector<std::pair<std::uint64_t, std::string>> Blobs;
};

std::string Build(const ArchiveDesc& desc);

struct FileDescription {
    std::string Name; // raw archive name (Windows-1252 bytes, backslashes)
    std::string Data;
    std::uint32_t Ident = 0;
};

// Entries get strictly ascending offsets in the given order, so entry index i
// is files[i]; the name table follows the data.
std::string BuildSimple(const std::vector<FileDescription>& files);
ArchiveDesc DescribeSimple(const std::vector<FileDescription>& files);

// The archive of BuildSimple with names[i] as entry i's name and data(i) as
// its data, written straight to `path`: each entry's data are asked for in
// turn and dropped once written, for archives too large to hold in memory.
void WriteSimple(const std::string& path, const std::vector<std::string>& names,
                 const std::function<std::string(std::size_t index)>& data);

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

} // namespace rcftest
