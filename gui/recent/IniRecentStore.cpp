/*
 * Edits an INI file as a list of sections and raw lines held in memory. OpenKey loads the file and
 * picks or adds a section; the value methods then look only inside that section, and without an
 * open key they find and change nothing. CloseKey joins the lines again and, if the text differs
 * from the one remembered at loading, replaces the file. Values pass through EncodeValue on the
 * way in and through RawValue and DecodeValue on the way out, so these must agree on the quoting
 * rules.
 */
#include "gui/recent/IniRecentStore.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool SameAsciiText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// Digit runs compare by their numbers, so MRU2 comes before MRU10.
bool NaturalLess(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const auto number = [](std::string_view s, std::size_t& pos) {
                const std::size_t start = pos;
                while (pos < s.size() && IsDigit(s[pos]))
                    ++pos;
                std::string_view digits = s.substr(start, pos - start);
                // One digit must stay: "007" becomes "7" and "000" becomes "0".
                while (digits.size() > 1 && digits.front() == '0')
                    digits.remove_prefix(1);
                return digits;
            };
            const std::string_view x = number(a, i);
            const std::string_view y = number(b, j);
            // Without leading zeros the longer run is the larger number: "10" follows "2" by
            // length alone. Runs of equal length compare as text, so no run is ever too long for
            // an integer type.
            if (x.size() != y.size()) return x.size() < y.size();
            if (x != y) return x < y;
            continue;
        }
        const char x = AsciiLower(a[i++]);
        const char y = AsciiLower(b[j++]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    // One name has run out, or both have. The one with less left comes first, so "MRU" precedes
    // "MRU1"; equal names give false.
    return a.size() - i < b.size() - j;
}

bool HasControl(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// A name that reads back as itself from a "name=value" line or a section header.
bool IsStorableName(std::string_view name, bool isKey) {
    if (name.empty() || HasControl(name) || Trim(name) != name) return false;
    // A key path may hold "=" or start with ";" because Load tests for the brackets before
    // anything else.
    if (isKey) return true;
    // In a value line the first "=" ends the name, and a first "[", ";" or "#" could make Load
    // take the line for a header or a comment.
    return name.find('=') == std::string_view::npos && name.front() != '[' && name.front() != ';' &&
           name.front() != '#';
}

std::string_view UpToZero(std::string_view s) {
    return s.substr(0, s.find('\0'));
}

std::string EncodeValue(std::string_view value) {
    value = UpToZero(value);
    // Blanks at the ends would be trimmed on reading, a line break would split the line, and a
    // leading quote would start a quoted value. A backslash alone needs no quotes, as DecodeValue
    // leaves unquoted text unescaped.
    const bool plain = Trim(value) == value && !HasControl(value) && (value.empty() || value.front() != '"');
    if (plain) return std::string(value);
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Byte 0x1B, for example, becomes \x1B: the high half picks "1", the low half "B".
            if (byte < 0x20 || byte == 0x7F) {
                out += "\\x";
                out += Hex[byte >> 4];
                out += Hex[byte & 0x0F];
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    const char lower = AsciiLower(c);
    return (lower >= 'a' && lower <= 'f') ? lower - 'a' + 10 : -1;
}

std::optional<std::string> DecodeValue(std::string_view raw) {
    if (raw.empty() || raw.front() != '"') return std::string(UpToZero(raw));
    // A lone quote is both first and last character; the size test rejects it and keeps the
    // subtraction below from wrapping.
    if (raw.size() < 2 || raw.back() != '"') return std::nullopt;
    const std::string_view inner = raw.substr(1, raw.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '"') return std::nullopt;
        if (inner[i] != '\\') {
            out += inner[i];
            continue;
        }
        // The text ended in a backslash, so the closing quote was itself escaped and the value
        // never ends.
        if (++i == inner.size()) return std::nullopt;
        switch (inner[i]) {
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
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
            // Both digits are required; -1 marks one that is absent or not hexadecimal. \x41 gives
            // 4 * 16 + 1 = 65, "A". Skipping two leaves i on the last digit, and the loop steps
            // past it.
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
    // An escape such as \x00 can produce a zero byte, so the cut is made again after decoding.
    return std::string(UpToZero(out));
}

std::string_view RawValue(std::string_view line) {
    // Only the first "=" separates: "MRU1=a=b" has the value "a=b".
    return Trim(line.substr(line.find('=') + 1));
}

void SyncFolder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which means the current folder.
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Makes the rename itself durable; a failure leaves the file complete either way.
    fsync(fd);
    close(fd);
}

} // namespace

TIniRecentStore::TIniRecentStore(std::string filePath) : FFilePath(std::move(filePath)) {}

TIniRecentStore::~TIniRecentStore() {
    // Writes the edits of a key left open. During destruction the virtual calls reach this class's
    // WriteAll and ReplaceFile, not the overrides of a derived class.
    CloseKey();
}

bool TIniRecentStore::Load() {
    // Section 0 takes the lines before the first header and exists even without a file, so
    // FSections.back() below is valid and OpenKey can search from 1.
    FSections.assign(1, TSection{});
    FFileExisted = false;
    const int fd = open(FFilePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        FLoadedText.clear();
        // A missing file counts as an empty one, so that OpenKey can create it. Any other error
        // must fail, or closing the key would replace a file whose content was never read.
        return errno == ENOENT;
    }
    std::string text;
    char buffer[8192];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) != 0) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            close(fd);
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    FFileExisted = true;

    std::string_view rest(text);
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view trimmed = Trim(line);
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            FSections.push_back(
                {std::string(Trim(trimmed.substr(1, trimmed.size() - 2))), std::string(line), {}});
            continue;
        }
        std::string name;
        const std::size_t equals = trimmed.find('=');
        if (!trimmed.empty() && trimmed.front() != ';' && trimmed.front() != '#' &&
            equals != std::string_view::npos)
            name = Trim(trimmed.substr(0, equals));
        // The text stays as read, indentation included. Comments, blank lines and lines without a
        // name get an empty Name, which FindValue passes over.
        FSections.back().Lines.push_back({std::string(line), std::move(name)});
    }
    // The baseline is the text as Serialize gives it, not the bytes read. A byte order mark, CR LF
    // line ends or a missing last line break thus do not count as a change; they are normalized
    // once a real change causes a write.
    FLoadedText = Serialize();
    return true;
}

std::string TIniRecentStore::Serialize() const {
    std::string text;
    for (const TSection& section : FSections) {
        if (!section.HeaderText.empty()) text += section.HeaderText + "\n";
        for (const TLine& line : section.Lines)
            text += line.Text + "\n";
    }
    return text;
}

bool TIniRecentStore::OpenKey(const std::string& keyPath, bool canCreate) {
    // Saves what an earlier key still has pending before Load discards the sections.
    CloseKey();
    if (FFilePath.empty() || !IsStorableName(keyPath, true) || !Load()) return false;
    for (std::size_t i = 1; i < FSections.size(); ++i) {
        if (SameAsciiText(FSections[i].Name, keyPath)) {
            FKey = i;
            FOpen = true;
            return true;
        }
    }
    if (!canCreate) return false;
    TSection& last = FSections.back();
    const bool lastIsEmpty = last.HeaderText.empty() && last.Lines.empty();
    // Puts a blank line before the new section unless one is there already or nothing precedes it.
    // `last` must not be used after the push_back on FSections, which may move the sections.
    if (!lastIsEmpty && (last.Lines.empty() || !Trim(last.Lines.back().Text).empty()))
        last.Lines.push_back({});
    FSections.push_back({keyPath, "[" + keyPath + "]", {}});
    FKey = FSections.size() - 1;
    FOpen = true;
    return true;
}

TIniRecentStore::TSection* TIniRecentStore::OpenSection() {
    return FOpen ? &FSections[FKey] : nullptr;
}

TIniRecentStore::TLine* TIniRecentStore::FindValue(const std::string& name) {
    TSection* section = OpenSection();
    if (section == nullptr) return nullptr;
    for (TLine& line : section->Lines)
        if (!line.Name.empty() && SameAsciiText(line.Name, name)) return &line;
    return nullptr;
}

bool TIniRecentStore::ValueExists(const std::string& name) {
    return FindValue(name) != nullptr;
}

std::optional<std::string> TIniRecentStore::ReadString(const std::string& name) {
    const TLine* line = FindValue(name);
    if (line == nullptr) return std::nullopt;
    // Nothing is returned both for an absent value and for one that cannot be decoded; ValueExists
    // tells them apart.
    return DecodeValue(RawValue(line->Text));
}

bool TIniRecentStore::WriteString(const std::string& name, const std::string& value) {
    TSection* section = OpenSection();
    if (section == nullptr || !IsStorableName(name, false)) return false;
    if (TLine* line = FindValue(name)) {
        // Keeps the spelling of the name found in the file, even if the caller's differs in case.
        line->Text = line->Name + "=" + EncodeValue(value);
        return true;
    }
    std::vector<TLine>& lines = section->Lines;
    std::size_t position = lines.size();
    // Starts from the place before the trailing blank lines, so they go on separating this section
    // from the next.
    while (position > 0 && Trim(lines[position - 1].Text).empty())
        --position;
    std::size_t afterLastValue = 0;
    bool before = false;
    for (std::size_t i = 0; i < lines.size() && !before; ++i) {
        if (lines[i].Name.empty()) continue;
        // The new value goes before the first one that sorts after it, else behind the last. With
        // MRU1 and MRU3 at 0 and 1, MRU2 gets 1 from both and is inserted between them.
        before = NaturalLess(name, lines[i].Name);
        afterLastValue = before ? i : i + 1;
    }
    // Position 0 is a real result only if `before` is set; otherwise the section has no values and
    // the place found above stands.
    if (afterLastValue > 0 || before) position = afterLastValue;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(position),
                 {name + "=" + EncodeValue(value), name});
    return true;
}

bool TIniRecentStore::DeleteValue(const std::string& name) {
    TSection* section = OpenSection();
    const TLine* line = FindValue(name);
    if (line == nullptr) return false;
    // `line` points into this vector, so its distance from data() is its index.
    section->Lines.erase(section->Lines.begin() + (line - section->Lines.data()));
    return true;
}

bool TIniRecentStore::CloseKey() {
    if (!FOpen) return true;
    FOpen = false;
    const std::string text = Serialize();
    FSections.clear();
    if (FFileExisted && text == FLoadedText) return true;
    return WriteFileAtomically(text);
}

bool TIniRecentStore::WriteFileAtomically(const std::string& data) {
    const std::filesystem::path target(FFilePath);
    std::error_code error;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
    if (error) return false;

    // The new file is made beside the old one, so the rename stays within one
    // file system and replaces the old file in a single step.
    std::string tempPath = FFilePath + ".XXXXXX";
    // mkostemp writes the chosen name into tempPath, which the rename and the cleanup below then
    // use.
    const int fd = mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0) return false;
    struct stat old {};
    if (stat(FFilePath.c_str(), &old) == 0 && fchmod(fd, old.st_mode & 07777) != 0) {
        // The new file stays readable by its owner only; that loses nothing.
    }
    // The data must reach the disk before the rename, or a crash could leave the target name on an
    // incomplete file.
    bool written = WriteAll(fd, data) && fsync(fd) == 0;
    // close comes first in the condition so that it runs even after a failed write.
    written = close(fd) == 0 && written;
    if (!written || !ReplaceFile(tempPath, FFilePath)) {
        unlink(tempPath.c_str());
        return false;
    }
    SyncFolder(target.parent_path());
    return true;
}

bool TIniRecentStore::WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t done = write(fd, data.data(), data.size());
        if (done < 0 && errno == EINTR) continue;
        // write may take only part of the data, and the loop sends the rest. Zero counts as
        // failure, since repeating it might never end.
        if (done <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

bool TIniRecentStore::ReplaceFile(const std::string& tempPath, const std::string& targetPath) {
    return rename(tempPath.c_str(), targetPath.c_str()) == 0;
}
