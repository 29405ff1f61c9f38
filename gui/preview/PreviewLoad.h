#pragma once

#include "core/archive/CodePage.h"
#include "core/archive/uRcfReader.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What the preview pane shows of one entry, made from its bytes away from the
// window's thread. Nothing here touches a widget or the window's reader: the
// bytes come through a file handle of the load's own.

// The bounds of a preview.
inline constexpr std::uint64_t kPreviewMaxEntryBytes = 256ULL << 20;
inline constexpr std::uint64_t kPreviewMaxImagePixels = 64ULL << 20;
inline constexpr std::uint64_t kPreviewTextBytes = 1ULL << 20;
inline constexpr std::uint64_t kPreviewHexPageBytes = 64ULL << 10;

// A hit of a search in the contents: where it starts, and how many bytes the
// text found takes in its own form and as UTF-16LE (equal for bytes); the
// preview marks the one that fits the text it shows.
struct TPreviewHit {
    std::uint64_t Offset = 0;
    std::uint64_t Bytes = 0;
    std::uint64_t Utf16Bytes = 0;
};

struct TPreviewRequest {
    std::string ArchivePath;
    TFileEntry Entry;
    // Where in the entry a hex page starts; a page after the first is always hex.
    std::uint64_t HexStart = 0;
    // The code page of text without a byte-order mark: the names' one.
    ECodePage CodePage = ECodePage::Windows1252;
    // Where in the entry a search found what it looked for: text opens
    // there, and anything else as hex from its row.
    std::optional<TPreviewHit> Hit;
};

struct TPreviewResult {
    enum class TKind { Message, Image, Text, Hex };
    TKind Kind = TKind::Message;
    // The line under the entry's name: the image's size in pixels and format,
    // the text's encoding, how much of the bytes is shown.
    QString Details;
    // Ready to paint (premultiplied or opaque 32-bit), and a copy no larger
    // than a pane gets, for showing it fitted without scaling the whole of it.
    QImage Image;
    QImage FitImage;
    // The text, the hex rows or the message.
    QString Body;
    // For hex: where the next page starts, or the entry's size when none is left.
    std::uint64_t NextHexStart = 0;
    // For a request with a hit: where it stands in Body and how long it is
    // there; -1 when it is not shown.
    qsizetype HitAt = -1;
    qsizetype HitLength = 0;
};

// Reads the entry from the archive file and makes its preview. Never throws:
// whatever goes wrong becomes a message. `cancelled` is asked between the
// costly steps; once it says true the result is thrown away anyway.
TPreviewResult LoadPreview(const TPreviewRequest& request, const std::function<bool()>& cancelled = {});

// "Size 1,234 bytes, offset 0x0000ABCD, ident 0x00000007" for the header.
QString EntryFactsText(const TFileEntry& entry);
