/*
 * Lays out an archive as a 60-byte header, 12-byte directory records, data and a name table, whose
 * offset goes into byte 44 once it is known. Build does so in memory for any description,
 * consistent or not. DescribeSimple and WriteSimple both place entries through FileNext, so their
 * layouts agree; WriteSimple streams the data to disk and fills in header and directory last.
 */
#include "testing/RcfBuilder.h"

#include "core/platform/PlatformPaths.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace rcftest {
namespace {

// Little-endian, overwriting in place; the string grows with zeros when the field reaches past its
// end.
void Put32(std::string& out, std::uint64_t pos, std::uint32_t value) {
    if (out.size() < pos + 4) out.resize(pos + 4, '\0');
    for (int i = 0; i < 4; ++i)
        out[pos + static_cast<std::uint64_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Empty bytes beyond the end still grow the string up to their position.
void PutBytes(std::string& out, std::uint64_t pos, const std::string& bytes) {
    if (out.size() < pos + bytes.size()) out.resize(pos + bytes.size(), '\0');
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(pos));
}

std::string NameTableBytes(const ArchiveDesc& desc) {
    // 4 skipped bytes open the table, then each record has 16 more, the length field and its
    // characters. A single name "ab" takes 4 + 16 + 4 + 2 = 26 bytes, with 3 in the field. The
    // length is written as given, even where it disagrees with the characters.
    std::string table(4, static_cast<char>(desc.SkipFill));
    for (const NameRecord& record : desc.Names) {
        table.append(16, static_cast<char>(desc.SkipFill));
        const std::uint64_t at = table.size();
        Put32(table, at, static_cast<std::uint32_t>(record.NameLength));
        table += record.Chars;
    }
    return table;
}

// The header without the name table's offset, and the directory.
std::string HeaderAndDirectory(const ArchiveDesc& desc) {
    std::string out(60, '\0');
    std::copy(desc.Leading.begin(), desc.Leading.end(), out.begin());
    // Bytes 44 to 47 stay zero here, for the callers to fill with the name table's offset.
    std::copy(desc.Middle.begin(), desc.Middle.end(), out.begin() + 48);
    // A set count wins over the number of records, so the two may disagree.
    const auto count = desc.EntryCount.value_or(static_cast<std::int32_t>(desc.Directory.size()));
    Put32(out, 56, static_cast<std::uint32_t>(count));
    for (const DirRecord& record : desc.Directory) {
        const std::uint64_t at = out.size();
        Put32(out, at, record.Ident);
        Put32(out, at + 4, record.Offset);
        Put32(out, at + 8, record.Size);
    }
    return out;
}

// Files an entry of `size` bytes at `pos` in the layout of DescribeSimple and
// moves `pos` behind it.
void FileNext(ArchiveDesc& desc, std::uint64_t& pos, const std::string& name, std::uint32_t ident,
              std::uint64_t size) {
    // Checked before the casts below, which would silently cut larger values to 32 bits.
    if (pos > 0xFFFFFFFFull || size > 0xFFFFFFFFull) throw std::length_error("archive data past 4 GiB");
    desc.Directory.push_back({ident, static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(size)});
    desc.Names.push_back(NameRecord::Of(name));
    // At least one byte apart, so even empty entries keep distinct offsets.
    pos += std::max<std::uint64_t>(size, 1);
}

} // namespace

std::string Build(const ArchiveDesc& desc) {
    std::string out = HeaderAndDirectory(desc);
    // Blobs come after the directory and may overwrite it or the header.
    for (const auto& [pos, bytes] : desc.Blobs)
        PutBytes(out, pos, bytes);
    const std::uint64_t tablePos = desc.NameTableOffset.value_or(static_cast<std::uint32_t>(out.size()));
    // Written after the blobs, so one covering byte 44 does not replace the offset, and after the
    // default was taken from the size including them.
    Put32(out, 44, static_cast<std::uint32_t>(tablePos));
    PutBytes(out, tablePos, NameTableBytes(desc));
    return out;
}

ArchiveDesc DescribeSimple(const std::vector<FileDescription>& files) {
    ArchiveDesc desc;
    // Data start right behind the directory. With two files, of 10 bytes and of none, they lie at
    // 84 and 94, and the name table at 95.
    std::uint64_t pos = 60 + 12 * static_cast<std::uint64_t>(files.size());
    for (const FileDescription& file : files) {
        desc.Blobs.emplace_back(pos, file.Data);
        FileNext(desc, pos, file.Name, file.Ident, file.Data.size());
    }
    // Set explicitly because an empty last entry adds no byte to the built string, so the default
    // would put the table at that entry's own offset.
    desc.NameTableOffset = static_cast<std::uint32_t>(pos);
    return desc;
}

std::string BuildSimple(const std::vector<FileDescription>& files) {
    return Build(DescribeSimple(files));
}

void WriteSimple(const std::string& path, const std::vector<std::string>& names,
                 const std::function<std::string(std::size_t index)>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    ArchiveDesc desc;
    std::uint64_t pos = 60 + 12 * static_cast<std::uint64_t>(names.size());
    // The directory is known once the data are written; its place is kept.
    out << std::string(pos, '\0');
    for (std::size_t index = 0; index < names.size(); ++index) {
        // Lives for one round only, so a single entry's data are in memory at a time.
        const std::string bytes = data(index);
        FileNext(desc, pos, names[index], 0, bytes.size());
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The byte by which FileNext moves on for an empty entry; without it all later offsets
        // would be one too high.
        if (bytes.empty()) out.put('\0');
    }
    const std::string table = NameTableBytes(desc);
    out.write(table.data(), static_cast<std::streamsize>(table.size()));
    // One record per name makes this exactly as long as the zeros written first, so it ends where
    // the data begin.
    std::string head = HeaderAndDirectory(desc);
    Put32(head, 44, static_cast<std::uint32_t>(pos));
    out.seekp(0);
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    // The stream stays failed after a failed open or write, so one test serves for the steps
    // above.
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(Utf8Path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(Utf8Path(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    // Stream buffer iterators take every byte, whitespace included.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace rcftest
