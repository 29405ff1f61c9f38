#pragma once

#include <cstdint>

// Byte layout of an RCF archive. Every integer is 32 bits, little-endian.
namespace rcf {

// Header at position 0.
inline constexpr std::uint32_t kHeaderSize = 60;
inline constexpr std::uint32_t kNameTableOffsetField = 44; // unsigned
inline constexpr std::uint32_t kEntryCountField = 56;      // signed

// Directory right behind the header: one record per entry.
inline constexpr std::uint32_t kDirectoryOffset = kHeaderSize;
inline constexpr std::uint32_t kDirectoryRecordSize = 12;
inline constexpr std::uint32_t kRecordIdentField = 0;
inline constexpr std::uint32_t kRecordOffsetField = 4;
inline constexpr std::uint32_t kRecordSizeField = 8;

// Name table at NameTableOffset: 4 skipped bytes, then one record per entry.
inline constexpr std::uint32_t kNameTableSkip = 4;
inline constexpr std::uint32_t kNameRecordSkip = 16;        // skipped bytes
inline constexpr std::uint32_t kNameRecordLengthField = 16; // signed NameLength
inline constexpr std::uint32_t kNameRecordFixedSize = 20;   // bytes before the name

// EntryCount must lie in [0, kMaxEntryCount].
inline constexpr std::int32_t kMaxEntryCount = (1 << 27) - 1;

// The copy buffer of one entry extraction.
inline constexpr std::uint32_t kCopyChunkSize = 61440;

inline std::uint32_t ReadLE32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace rcf
