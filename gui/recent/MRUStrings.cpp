/*
 * Holds the list of paths and tells its listener about changes. Each change ends in Changed, which
 * stays silent while the update count is above zero; EndUpdate calls it when the count returns to
 * zero.
 */
#include "gui/recent/MRUStrings.h"

#include <QString>
#include <QStringDecoder>

#include <optional>
#include <stdexcept>

namespace {

std::optional<QString> DecodeUtf8(std::string_view text) {
    // Stateless makes a character cut off at the end an error instead of input awaiting more; the
    // other flag keeps a leading byte order mark, so it counts in the comparison.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString decoded = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    // Must follow the conversion to QString above, which does the decoding and sets the error.
    if (decoder.hasError()) return std::nullopt;
    return decoded;
}

} // namespace

bool MRUSameText(std::string_view a, std::string_view b) {
    const std::optional<QString> textA = DecodeUtf8(a);
    const std::optional<QString> textB = DecodeUtf8(b);
    if (!textA || !textB) return a == b;
    return QString::compare(*textA, *textB, Qt::CaseInsensitive) == 0;
}

void TMRUStrings::EndUpdate() {
    // An end without a beginning is ignored, so the count cannot go negative.
    if (FUpdateCount == 0) return;
    if (--FUpdateCount == 0) Changed();
}

void TMRUStrings::Add(std::string item) {
    Insert(FItems.size(), std::move(item));
}

void TMRUStrings::Insert(std::size_t index, std::string item) {
    if (index > FItems.size()) throw std::out_of_range("TMRUStrings::Insert");
    FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    Changed();
}

void TMRUStrings::Delete(std::size_t index) {
    if (index >= FItems.size()) throw std::out_of_range("TMRUStrings::Delete");
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(index));
    Changed();
}

void TMRUStrings::Clear() {
    if (FItems.empty()) return;
    FItems.clear();
    Changed();
}

std::size_t TMRUStrings::IndexOfSameText(std::string_view text) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (MRUSameText(FItems[i], text)) return i;
    return npos;
}

void TMRUStrings::Changed() {
    if (FUpdateCount == 0 && FOnChange) FOnChange();
}
