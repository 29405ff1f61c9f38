// Writes one small texture of every format the DDS decoder reads as fuzz seeds.
#include "testing/DdsBuilder.h"
#include "testing/RcfBuilder.h"

#include <iostream>
#include <string>

// Describes each texture over one shared byte pattern and passes it to a local writer, whose
// counter names the files dds0 to dds15 in call order, so a texture inserted early renames those
// after it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_dds_seeds DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    int n = 0;
    const auto put = [&](const ddstest::DdsDesc& desc) {
        rcftest::WriteBytes(dir + "/dds" + std::to_string(n++), ddstest::BuildDds(desc));
    };
    // 64 bytes fill the largest case below: 6 by 5 pixels round up to 2 by 2 blocks of 4 by 4, at
    // up to 16 bytes each.
    std::string blocks;
    for (int i = 0; i < 64; ++i)
        blocks += static_cast<char>(i * 37 + 11);
    for (const char* fourCc : {"DXT1", "DXT3", "DXT5", "ATI1", "ATI2", "BC4U", "BC5U"}) {
        ddstest::DdsDesc desc;
        desc.Width = 6;
        desc.Height = 5;
        desc.FourCc = fourCc;
        desc.Data = blocks;
        put(desc);
    }
    for (const std::uint32_t dxgi : {28u, 71u, 77u, 80u, 83u, 87u, 88u}) {
        ddstest::DdsDesc desc;
        desc.Width = 4;
        desc.Height = 4;
        desc.FourCc = "DX10";
        desc.DxgiFormat = dxgi;
        desc.Data = blocks;
        put(desc);
    }
    ddstest::DdsDesc bgr;
    bgr.Width = 3;
    bgr.Height = 2;
    bgr.BitCount = 24;
    bgr.AlphaMask = 0;
    // Rows are unpadded: 3 * 2 pixels of 3 bytes make 18.
    bgr.Data = blocks.substr(0, 18);
    put(bgr);
    ddstest::DdsDesc rgba;
    rgba.Width = 2;
    rgba.Height = 2;
    rgba.RedMask = 0xFF;
    rgba.BlueMask = 0xFF0000;
    rgba.Data = blocks.substr(0, 16);
    put(rgba);
    return 0;
}
