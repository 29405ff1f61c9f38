#include "cli/CliText.h"

#include "cli/CliOutput.h"
#include "core/archive/FileLayer.h"
#include "core/archive/NameCodec.h"

int DecimalWidth(std::uint64_t value) {
    int width = 1;
    while (value >= 10) {
        value /= 10;
        ++width;
    }
    return width;
}

std::string HexBytes(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

std::string QuotedName(std::string_view archiveName) {
    return "\"" + PrintableText(Cp1252ToUtf8(archiveName)) + "\"";
}

std::string ArchiveBytesOfArgument(std::string_view utf8) {
    std::string bytes;
    if (!Utf8ToCp1252(utf8, bytes))
        throw ECliError("\"" + PrintableText(utf8) + "\" cannot be an archive name: it holds a character " +
                        "outside Windows-1252");
    return bytes;
}

std::uint64_t ArchiveFileSize(const std::string& path) {
    return TFile::OpenRead(path).Size();
}
