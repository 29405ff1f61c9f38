/*
 * Turns the older INI form into a map of QSettings keys and values without changing the file.
 * ReadLegacyRecentFile walks the text line by line, remembers the current section as a key prefix,
 * and passes each value's raw text to DecodeValue. Whether the file is of the older form at all is
 * known only at the end, so the map is built first and dropped if no section name had a backslash.
 */
#include "gui/recent/LegacyRecentFile.h"

#include <QByteArray>
#include <QFile>
#include <QVariant>

#include <string>
#include <string_view>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view UpToZero(std::string_view s) {
    return s.substr(0, s.find('\0'));
}

QString FromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> DecodeValue(std::string_view raw) {
    // Unquoted text is taken literally, backslashes included, up to a zero byte.
    if (raw.empty() || raw.front() != '"') return std::string(UpToZero(raw));
    if (raw.size() < 2 || raw.back() != '"') return std::nullopt;
    const std::string_view inner = raw.substr(1, raw.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '"') return std::nullopt;
        if (inner[i] != '\\') {
            out += inner[i];
            continue;
        }
        // A backslash in last place has nothing to escape, so the whole value is refused.
        if (++i == inner.size()) return std::nullopt;
        switch (inner[i]) {
        case '\\':
        case '"':
            out += inner[i];
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            // Missing or wrong digits give -1 and refuse the value; \x09 gives 0 * 16 + 9, a tab.
            const int high = i + 1 < inner.size() ? HexDigit(inner[i + 1]) : -1;
            const int low = i + 2 < inner.size() ? HexDigit(inner[i + 2]) : -1;
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return std::string(UpToZero(out));
}

} // namespace

std::optional<QSettings::SettingsMap> ReadLegacyRecentFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray text = file.readAll();

    std::string_view rest(text.constData(), static_cast<std::size_t>(text.size()));
    // With a byte order mark left in front, the first line would not start with "[" and its
    // section would be missed.
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    QSettings::SettingsMap values;
    std::optional<QString> group; // none before the first section and in one without a name
    bool hasKeyPathSection = false;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = Trim(line);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string_view name = Trim(line.substr(1, line.size() - 2));
            hasKeyPathSection = hasKeyPathSection || name.find('\\') != std::string_view::npos;
            // A section without a name clears the group, so its values are skipped instead of
            // joining the section before it.
            group = name.empty() ? std::nullopt : std::optional(FromUtf8(name).replace(u'\\', u'/'));
            continue;
        }
        const std::size_t equals = line.find('=');
        // A line before any named section has no key to go under and is ignored.
        if (!group || line.empty() || line.front() == ';' || line.front() == '#' ||
            equals == std::string_view::npos)
            continue;
        const std::string_view name = Trim(line.substr(0, equals));
        const QString key = *group + u'/' + FromUtf8(name);
        // The first value holds its key even if it could not be decoded, so a later duplicate does
        // not take its place.
        if (name.empty() || values.contains(key)) continue;
        const std::string_view raw = Trim(line.substr(equals + 1));
        const std::optional<std::string> value = DecodeValue(raw);
        // The byte array copies the raw bytes, as `raw` only points into `text`, which ends with
        // this function.
        values.insert(key, value ? QVariant(QString::fromStdString(*value))
                                 : QVariant(QByteArray(raw.data(), static_cast<qsizetype>(raw.size()))));
    }
    if (!hasKeyPathSection) return std::nullopt;
    return values;
}
