#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The recent paths, index 0 the newest, with the change notification that keeps
// the menu in step with them. A change made outside an update (insertion,
// deletion, clearing a list that is not empty) notifies at once; changes inside
// an update notify nothing, and ending the outermost update notifies once,
// whether anything changed or not.
class TMRUStrings {
  public:
    using TNotifyEvent = std::function<void()>;

    // Ends an update when it goes out of scope, also when an error leaves early.
    class TUpdate {
      public:
        explicit TUpdate(TMRUStrings& strings) : FStrings(strings) { FStrings.BeginUpdate(); }
        ~TUpdate() { FStrings.EndUpdate(); }
        TUpdate(const TUpdate&) = delete;
        TUpdate& operator=(const TUpdate&) = delete;

      private:
        TMRUStrings& FStrings;
    };

    void SetOnChange(TNotifyEvent onChange) { FOnChange = std::move(onChange); }

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

    std::size_t Count() const { return FItems.size(); }
    const std::string& operator[](std::size_t index) const { return FItems.at(index); }
    const std::vector<std::string>& Items() const { return FItems; }

    void Add(std::string item);
    void Insert(std::size_t index, std::string item);
    void Delete(std::size_t index);
    void Clear();

    // Position of the first item that is MRUSameText as `text`; npos when there
    // is none.
    std::size_t IndexOfSameText(std::string_view text) const;

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  private:
    void Changed();

    std::vector<std::string> FItems;
    int FUpdateCount = 0;
    TNotifyEvent FOnChange;
};

// True when the two UTF-8 strings are equal ignoring letter case, by Unicode
// case folding (QString::compare with Qt::CaseInsensitive). A string that is
// not UTF-8 only equals itself, byte for byte: decoding would turn all its
// stray bytes into the same replacement character.
bool MRUSameText(std::string_view a, std::string_view b);
