/*
 * Converts between typed text, archive bytes and what messages show: a TNameCodec supplied by the
 * caller decodes archive names and encodes arguments, and text quoted in messages passes through
 * PrintableText.
 */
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
        // A plain char may be signed, so without the cast a byte such as 0xE9 could shift to a
        // negative index; as 233 it gives 14 and 9, "e9".
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

std::string QuotedName(std::string_view archiveName, const TNameCodec& names) {
    return "\"" + PrintableText(names.Text(archiveName)) + "\"";
}

std::string ArchiveBytesOfArgument(std::string_view utf8, const TNameCodec& names) {
    std::string bytes;
    if (!names.Encode(utf8, bytes)) {
        throw ECliError("\"" + PrintableText(utf8) + "\" cannot be an archive name: it holds a character " +
                        "outside " + std::string(CodePageName(names.CodePage())));
    }
    return bytes;
}

std::uint64_t ArchiveFileSize(const std::string& path) {
    return TFile::OpenRead(path).Size();
}
