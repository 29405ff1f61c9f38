#pragma once

#include "core/extract/HostPath.h"

#include <cstdint>
#include <string>
#include <vector>

class TNameCodec;
class TRcfReader;

// What `info` finds in an open archive: things a well-formed archive never
// has, each of which makes some extraction fail, pass over an entry or write
// other bytes than its neighbour's name suggests.
struct TIntegrityReport {
    struct TOutside {
        std::int32_t Index = 0;
        std::uint64_t End = 0; // Offset + Size
    };
    struct TOverlap {
        std::int32_t Index = 0;
        std::int32_t With = 0; // the earlier entry whose data reach furthest
    };
    struct TDuplicate {
        std::string Name; // raw archive bytes
        std::vector<std::int32_t> Indices;
    };
    struct TRefused {
        std::int32_t Index = 0;
        TRefusal Reason = TRefusal::ParentComponent;
    };

    std::uint64_t FileSize = 0;
    std::uint64_t TotalBytes = 0;
    // Data that begin inside the file and end behind it, and data that begin
    // at or behind its end. Entries of size 0 copy nothing and count as neither.
    std::vector<TOutside> PartlyOutside;
    std::vector<TOutside> WhollyOutside;
    std::vector<TOverlap> Overlaps;
    std::vector<TDuplicate> Duplicates;
    // Names whose host path would leave the destination folder, whatever it
    // is; links met at extraction time come on top of these.
    std::vector<TRefused> PassedOver;
    // Empty names and names ending in a separator: they name a folder, so
    // creating their file fails.
    std::vector<std::int32_t> NoFilePart;

    std::size_t FindingCount() const {
        return PartlyOutside.size() + WhollyOutside.size() + Overlaps.size() + Duplicates.size() +
               PassedOver.size() + NoFilePart.size();
    }
};

// `names` reads the names, as an extraction in that code page would.
TIntegrityReport CheckIntegrity(const TRcfReader& reader, std::uint64_t fileSize, const TNameCodec& names);
