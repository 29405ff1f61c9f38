#pragma once

#include <string>
#include <string_view>

struct UCollator;

// The word-sort order of file names: alphabetical first, case deciding only
// between otherwise equal names (lower case first), and hyphens and
// apostrophes almost ignored, so that "co-op" stands next to "coop". Names are
// compared through sort keys: byte strings whose plain order is this order.
class TWordSortCollator {
  public:
    // `locale` is an ICU locale name such as "de_DE"; empty for the root
    // collation, which also stands in for the C/POSIX locale.
    explicit TWordSortCollator(const std::string& locale);
    ~TWordSortCollator();
    TWordSortCollator(const TWordSortCollator&) = delete;
    TWordSortCollator& operator=(const TWordSortCollator&) = delete;

    // Appends the sort key of `text` to `key`.
    void AppendSortKey(std::u16string_view text, std::string& key) const;
    std::string SortKey(std::u16string_view text) const;
    // <0, 0 or >0 as `a` sorts before, with or after `b`.
    int Compare(std::u16string_view a, std::u16string_view b) const;
    // What it was made for: another collator made for it orders alike, for a
    // thread of its own.
    const std::string& Locale() const { return FLocale; }

  private:
    void AppendIcuKey(std::u16string_view text, std::string& key) const;

    std::string FLocale;
    UCollator* FCollator = nullptr;
};

// The collator for the user's locale as Qt reports it.
std::string UserCollationLocale();
