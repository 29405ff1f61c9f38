// Feeds any bytes to the DDS decoder as a texture and reads every pixel it
// yields, under ASan and UBSan.
#include "core/archive/FileErrors.h"
#include "core/formats/DdsDecoder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        // Small enough that a header claiming a huge surface is refused
        // rather than allocated.
        const TRgbaImage image = DecodeDds(bytes, 1 << 22);
        std::uint64_t total = 0;
        for (const std::uint8_t value : image.Pixels)
            total += value;
        return total == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
    } catch (const ECoreError&) {
        return 0;
    }
}
