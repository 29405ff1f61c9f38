#include "gui/models/WordSort.h"

#include <QLocale>

#include <unicode/ucol.h>

#include <stdexcept>

namespace {

bool IsAlmostIgnored(char16_t c) {
    return c == u'-' || c == u'\'';
}

} // namespace

TWordSortCollator::TWordSortCollator(const std::string& locale) : FLocale(locale) {
    UErrorCode status = U_ZERO_ERROR;
    FCollator = ucol_open(locale.c_str(), &status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("collation unavailable: ") + u_errorName(status));
    ucol_setStrength(FCollator, UCOL_TERTIARY);
    ucol_setAttribute(FCollator, UCOL_CASE_FIRST, UCOL_LOWER_FIRST, &status);
}

TWordSortCollator::~TWordSortCollator() {
    ucol_close(FCollator);
}

void TWordSortCollator::AppendIcuKey(std::u16string_view text, std::string& key) const {
    const std::size_t start = key.size();
    std::size_t room = 2 * text.size() + 16;
    for (;;) {
        key.resize(start + room);
        const int32_t needed =
            ucol_getSortKey(FCollator, text.data(), static_cast<int32_t>(text.size()),
                            reinterpret_cast<uint8_t*>(key.data() + start), static_cast<int32_t>(room));
        // The length includes the key's terminating zero byte, the only zero in
        // it: a key is therefore never a prefix of a different one.
        if (static_cast<std::size_t>(needed) <= room) {
            key.resize(start + static_cast<std::size_t>(needed));
            return;
        }
        room = static_cast<std::size_t>(needed);
    }
}

void TWordSortCollator::AppendSortKey(std::u16string_view text, std::string& key) const {
    // First the name without hyphens and apostrophes; only names equal in that
    // are told apart by the full name, and a name without such characters,
    // having no second part, comes first among them.
    std::u16string stripped;
    bool anyIgnored = false;
    for (const char16_t c : text)
        anyIgnored = anyIgnored || IsAlmostIgnored(c);
    if (!anyIgnored) {
        AppendIcuKey(text, key);
        return;
    }
    stripped.reserve(text.size());
    for (const char16_t c : text)
        if (!IsAlmostIgnored(c)) stripped.push_back(c);
    AppendIcuKey(stripped, key);
    AppendIcuKey(text, key);
}

std::string TWordSortCollator::SortKey(std::u16string_view text) const {
    std::string key;
    AppendSortKey(text, key);
    return key;
}

int TWordSortCollator::Compare(std::u16string_view a, std::u16string_view b) const {
    return SortKey(a).compare(SortKey(b));
}

std::string UserCollationLocale() {
    const QLocale locale = QLocale::system();
    // ICU's POSIX locale orders by code point; C means "no preference" here.
    if (locale.language() == QLocale::C) return {};
    return locale.name().toStdString();
}
