#include "gui/recent/MRUStrings.h"

#include "gui/recent/SameText.h"

#include <stdexcept>

void TMRUStrings::EndUpdate() {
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
        if (SameTextUserLocale(FItems[i], text)) return i;
    return npos;
}

void TMRUStrings::Changed() {
    if (FUpdateCount == 0 && FOnChange) FOnChange();
}
