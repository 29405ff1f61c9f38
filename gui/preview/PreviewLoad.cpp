#include "gui/preview/PreviewLoad.h"

#include "core/archive/FileErrors.h"
#include "core/archive/FileLayer.h"
#include "core/formats/DdsDecoder.h"
#include "core/formats/TextPreview.h"
#include "gui/models/ArchiveNameText.h"

#include <QBuffer>
#include <QImageReader>
#include <QLocale>

#include <algorithm>
#include <cctype>
#include <new>

namespace {

// Enough for every image handler to recognise its format.
constexpr std::uint64_t kSniffBytes = 4096;
// The image handlers refuse to allocate more than this many MiB: 64
// megapixels of 4 bytes, with room for a handler's own buffers.
constexpr int kImageAllocationLimitMb = 320;
// The layout of TextPreview's hex rows: 16 bytes a row, the first byte's
// digits after the 8-digit offset and two spaces, three columns a byte and
// one more space in the middle of the row.
constexpr std::uint64_t kHexRowBytes = 16;
constexpr qsizetype kHexBytesColumn = 10;
// The longest edge of the copy that a fitted image is drawn from.
constexpr int kFitImageEdge = 1200;

// Not derived from std::exception, so it passes through handlers for that type; LoadPreview has a
// handler of its own for it.
class TCancelled {};

// Returns fewer bytes than `count` when the entry ends sooner: from a 100-byte entry, start 90 and
// count 64 give 10 bytes. A start at or past the end gives an empty string, as the comparison
// keeps the unsigned subtraction from wrapping.
std::string ReadEntryBytes(const TFile& archive, const TFileEntry& entry, std::uint64_t start,
                           std::uint64_t count) {
    const std::uint64_t available = entry.Size > start ? entry.Size - start : 0;
    std::string bytes(static_cast<std::size_t>(std::min(count, available)), '\0');
    archive.ReadExactAt(bytes.data(), bytes.size(), std::uint64_t{entry.Offset} + start);
    return bytes;
}

QString Bytes(std::uint64_t count) {
    return QLocale::system().formattedDataSize(static_cast<qint64>(count), 1, QLocale::DataSizeIecFormat);
}

TPreviewResult Message(const QString& text) {
    TPreviewResult result;
    result.Body = text;
    return result;
}

TPreviewResult CannotShow(const QString& why) {
    return Message(QStringLiteral("Cannot show this file: ") + why);
}

QString PixelsText(std::uint64_t width, std::uint64_t height, const QString& format) {
    return QStringLiteral("%1 × %2 pixels, %3").arg(width).arg(height).arg(format);
}

// The limit of 67108864 pixels shifted right by 20 gives the 64 in the message, so a megapixel
// here is 1048576 pixels.
TPreviewResult TooManyPixels(std::uint64_t width, std::uint64_t height, const QString& format) {
    TPreviewResult result =
        Message(QStringLiteral("This image is too large to preview: more than %1 megapixels.")
                    .arg(kPreviewMaxImagePixels >> 20));
    result.Details = PixelsText(width, height, format);
    return result;
}

TPreviewResult DdsPreview(const std::string& bytes) {
    const TDdsInfo info = ReadDdsInfo(bytes);
    const QString format = QStringLiteral("DDS ") + QString::fromStdString(DdsFormatName(info));
    // The product is taken in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and pass the
    // limit. The test has to come before the image is allocated.
    if (std::uint64_t{info.Width} * info.Height > kPreviewMaxImagePixels)
        return TooManyPixels(info.Width, info.Height, format);
    // Block formats Bc1 to Bc3 are taken to have alpha without looking at the pixels; other
    // formats count only with a non-zero alpha mask. Without alpha the fourth byte of each pixel
    // is ignored.
    const bool alpha = info.Format == TDdsFormat::Bc1 || info.Format == TDdsFormat::Bc2 ||
                       info.Format == TDdsFormat::Bc3 || info.AlphaMask != 0;
    TPreviewResult result;
    result.Kind = TPreviewResult::TKind::Image;
    result.Details = PixelsText(info.Width, info.Height, format);
    // Decoded straight into the image's buffer (rows of 32-bit pixels have no
    // padding), then converted in place into the format painted.
    result.Image = QImage(static_cast<int>(info.Width), static_cast<int>(info.Height),
                          alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    // QImage reports a failed allocation by being null, not by throwing. Thrown here, it reaches
    // LoadPreview's out-of-memory handler, and the decoder is never given a null buffer.
    if (result.Image.isNull()) throw std::bad_alloc();
    DecodeDdsInto(bytes, info, result.Image.bits());
    // These are the formats MakePaintable asks for, so its own conversion has nothing left to do
    // for a DDS image.
    result.Image.convertTo(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return result;
}

TPreviewResult QtImagePreview(const std::string& bytes) {
    // The array refers to the characters of `bytes` without copying them, so `bytes` must outlive
    // the array, the buffer and the reader.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kImageAllocationLimitMb);
    const QString format = QString::fromLatin1(reader.format()).toUpper();
    const QSize size = reader.size();
    // Where the size can be read without decoding, an oversized image is turned away before any
    // pixel is decoded. An invalid size means it is not known yet, and the test is made again
    // after read().
    if (size.isValid() && std::uint64_t(size.width()) * std::uint64_t(size.height()) > kPreviewMaxImagePixels)
        return TooManyPixels(std::uint64_t(size.width()), std::uint64_t(size.height()), format);
    TPreviewResult result;
    result.Image = reader.read();
    if (result.Image.isNull()) return CannotShow(reader.errorString());
    // Some formats tell their size only by decoding.
    if (std::uint64_t(result.Image.width()) * std::uint64_t(result.Image.height()) > kPreviewMaxImagePixels)
        return TooManyPixels(std::uint64_t(result.Image.width()), std::uint64_t(result.Image.height()),
                             format);
    result.Kind = TPreviewResult::TKind::Image;
    result.Details =
        PixelsText(std::uint64_t(result.Image.width()), std::uint64_t(result.Image.height()), format);
    return result;
}

// The format an image handler recognises in the first bytes, or empty. TGA
// has no signature, so its handler would take many a binary file: it counts
// only for names that say TGA.
QByteArray ImageFormatOf(const std::string& head, const std::string& name) {
    QByteArray data = QByteArray::fromRawData(head.data(), static_cast<qsizetype>(head.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format == "tga") {
        // Takes the last four characters, so "SKY.TGA" gives ".tga" once lowered. Shorter names
        // are taken whole, because size() - 4 would wrap and substr would throw.
        std::string lower = name.substr(name.size() >= 4 ? name.size() - 4 : 0);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (lower != ".tga") return {};
    }
    return format;
}

QString TextDetails(const std::string& bytes, std::uint64_t entrySize, ECodePage codePage) {
    QString encoding;
    switch (TextEncodingOf(bytes)) {
    case TTextEncoding::Utf8:
        encoding = QStringLiteral("UTF-8 text");
        break;
    case TTextEncoding::Utf16LittleEndian:
    case TTextEncoding::Utf16BigEndian:
        encoding = QStringLiteral("UTF-16 text");
        break;
    case TTextEncoding::CodePage:
        encoding = QString::fromUtf8(CodePageName(codePage)) + QStringLiteral(" text");
        break;
    }
    // Only a prefix of up to kPreviewTextBytes is read, so a 3 MiB entry is described as having
    // its first 1 MiB shown.
    if (entrySize > bytes.size()) encoding += QStringLiteral(", the first %1 shown").arg(Bytes(bytes.size()));
    return encoding;
}

TPreviewResult HexPage(const TFile& archive, const TFileEntry& entry, std::uint64_t start) {
    const std::string bytes = ReadEntryBytes(archive, entry, start, kPreviewHexPageBytes);
    TPreviewResult result;
    result.Kind = TPreviewResult::TKind::Hex;
    result.Body = QString::fromLatin1(HexRows(bytes, start));
    // Counted from the start of the entry, not of the page. An entry of 150000 bytes gives 65536,
    // then 131072, then 150000, where the last page holds 18928 bytes and the "first ... shown"
    // note goes away.
    result.NextHexStart = start + bytes.size();
    result.Details = result.NextHexStart < entry.Size
                         ? QStringLiteral("Binary, the first %1 shown").arg(Bytes(result.NextHexStart))
                         : QStringLiteral("Binary");
    return result;
}

// Converted here, away from the window's thread, into what painting needs.
void MakePaintable(TPreviewResult& result) {
    if (result.Kind != TPreviewResult::TKind::Image) return;
    const QImage::Format format =
        result.Image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    result.Image = result.Image.convertToFormat(format);
    if (result.Image.isNull()) throw std::bad_alloc();
    // A 4000x3000 image gets a 1200x900 copy. One within the limit is assigned as it is, which
    // shares the pixels, as QImage copies them only when one side is changed.
    result.FitImage =
        std::max(result.Image.width(), result.Image.height()) > kFitImageEdge
            ? result.Image.scaled(kFitImageEdge, kFitImageEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : result.Image;
}

// The hex rows from the hit's row on, the hit's first byte marked.
TPreviewResult HexPageAtHit(const TFile& archive, const TFileEntry& entry, std::uint64_t hit) {
    TPreviewResult result = HexPage(archive, entry, hit / kHexRowBytes * kHexRowBytes);
    const std::uint64_t column = hit % kHexRowBytes;
    result.HitAt =
        kHexBytesColumn + static_cast<qsizetype>(column * 3 + (column >= kHexRowBytes / 2 ? 1 : 0));
    result.HitLength = 2;
    return result;
}

// The length of `text` as a text view counts it, where CR LF is one line break.
qsizetype ShownLength(const QString& text) {
    return text.size() - text.count(QStringLiteral("\r\n"));
}

// Where the hit stands in the decoded text as the view shows it: the length
// of what comes before it, decoded as the whole is, and of itself.
void PlaceHitInText(TPreviewResult& result, const std::string& bytes, const TPreviewRequest& request) {
    const std::size_t hit = static_cast<std::size_t>(request.Hit->Offset);
    const bool utf16 = TextEncodingOf(bytes) == TTextEncoding::Utf16LittleEndian;
    const std::uint64_t length = utf16 ? request.Hit->Utf16Bytes : request.Hit->Bytes;
    const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(hit + length, bytes.size()));
    const std::string_view all(bytes);
    result.HitAt = ShownLength(QString::fromStdString(DecodeText(all.substr(0, hit), request.CodePage)));
    result.HitLength =
        ShownLength(QString::fromStdString(DecodeText(all.substr(0, end), request.CodePage))) - result.HitAt;
}

TPreviewResult MakePreview(const TPreviewRequest& request, const std::function<bool()>& cancelled) {
    const TFileEntry& entry = request.Entry;
    if (entry.Size > kPreviewMaxEntryBytes)
        return Message(QStringLiteral("This entry is too large to preview: %1, more than %2.")
                           .arg(Bytes(entry.Size), Bytes(kPreviewMaxEntryBytes)));
    const TFile archive = TFile::OpenRead(request.ArchivePath);
    if (request.HexStart > 0) return HexPage(archive, entry, request.HexStart);

    const std::string head = ReadEntryBytes(archive, entry, 0, kSniffBytes);
    if (cancelled()) throw TCancelled();
    const bool dds = IsDds(head);
    if (dds || !ImageFormatOf(head, entry.Name).isEmpty()) {
        const std::string bytes = ReadEntryBytes(archive, entry, 0, entry.Size);
        if (cancelled()) throw TCancelled();
        TPreviewResult result = dds ? DdsPreview(bytes) : QtImagePreview(bytes);
        if (cancelled()) throw TCancelled();
        MakePaintable(result);
        return result;
    }
    const bool hitInText = !request.Hit || request.Hit->Offset < kPreviewTextBytes;
    if (LooksLikeText(head) && hitInText) {
        const std::string bytes = ReadEntryBytes(archive, entry, 0, kPreviewTextBytes);
        if (cancelled()) throw TCancelled();
        TPreviewResult result;
        result.Kind = TPreviewResult::TKind::Text;
        result.Body = QString::fromStdString(DecodeText(bytes, request.CodePage));
        result.Details = TextDetails(bytes, entry.Size, request.CodePage);
        if (request.Hit && request.Hit->Offset < bytes.size()) PlaceHitInText(result, bytes, request);
        return result;
    }
    if (request.Hit && request.Hit->Offset < entry.Size)
        return HexPageAtHit(archive, entry, request.Hit->Offset);
    return HexPage(archive, entry, 0);
}

} // namespace

TPreviewResult LoadPreview(const TPreviewRequest& request, const std::function<bool()>& cancelled) {
    const std::function<bool()> never = [] { return false; };
    try {
        // Calling an empty std::function throws std::bad_function_call, so a missing callback is
        // replaced by one that says no.
        return MakePreview(request, cancelled ? cancelled : never);
    } catch (const TCancelled&) {
        // An empty message stands for a cancelled load; the pane checks its generation and drops
        // it.
        return Message({});
    } catch (const std::bad_alloc&) {
        return CannotShow(QString::fromUtf8(EOutOfMemory().what()));
    } catch (const std::exception& error) {
        return CannotShow(QString::fromUtf8(error.what()));
    }
}

QString EntryFactsText(const TFileEntry& entry) {
    const auto hex = [](std::uint32_t value) {
        // Upper-cases the digits only; the "0x" stands in the pattern below and keeps its small x.
        return QString::number(value, 16).toUpper().rightJustified(8, u'0');
    };
    return QStringLiteral("Size %1 bytes, offset 0x%2, ident 0x%3")
        .arg(QLocale::system().toString(static_cast<qulonglong>(entry.Size)), hex(entry.Offset),
             hex(entry.Ident));
}
