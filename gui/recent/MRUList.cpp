#include "gui/recent/MRUList.h"

#include "core/tree/DirectoryTree.h"

TMRUList::TMRUList(std::shared_ptr<IRecentStore> store) : FStore(std::move(store)) {
    FFileNames.SetOnChange([this] { ListChanged(); });
}

void TMRUList::ListChanged() {
    if (FOnRebuild) FOnRebuild();
}

void TMRUList::SetMaxItems(std::uint32_t value) {
    if (value == FMaxItems) return;
    // The two substitutions keep the list and the menu as they are.
    if (value == 0) {
        FMaxItems = 1;
        return;
    }
    if (value > 0x7FFFFFFFu) {
        FMaxItems = LargestMaxItems;
        return;
    }
    FMaxItems = value;
    TMRUStrings::TUpdate update(FFileNames);
    while (FFileNames.Count() > FMaxItems)
        FFileNames.Delete(FFileNames.Count() - 1);
}

void TMRUList::SetShowFullPath(bool value) {
    if (value == FShowFullPath) return;
    FShowFullPath = value;
    if (FOnRebuild) FOnRebuild();
}

void TMRUList::SetRegistryPath(const std::string& value) {
    if (value == FRegistryPath) return;
    FRegistryPath = value;
    LoadFromRegistry();
}

void TMRUList::SetupComplete() {
    if (!FRegistryPath.empty()) LoadFromRegistry();
}

void TMRUList::AddFileName(const std::string& path) {
    if (path.empty()) return;
    TMRUStrings::TUpdate update(FFileNames);
    const std::size_t existing = FFileNames.IndexOfSameText(path);
    if (existing != TMRUStrings::npos) FFileNames.Delete(existing);
    FFileNames.Insert(0, path);
    while (FFileNames.Count() > FMaxItems)
        FFileNames.Delete(FMaxItems);
}

void TMRUList::LoadFromRegistry() {
    // A key path that names nothing below the user's root: there is no list to load.
    const std::string keyPath = MRUKeyPath(FRegistryPath);
    if (keyPath.empty() || !FStore) return;
    if (!FStore->OpenKey(keyPath, false)) return;
    {
        TMRUStrings::TUpdate update(FFileNames);
        FFileNames.Clear();
        for (std::uint32_t i = 1; i <= FMaxItems; ++i) {
            const std::string name = MRUValueName(i);
            if (!FStore->ValueExists(name)) continue;
            // A value that is not a string or cannot be read is skipped, so a
            // damaged list never keeps the program from starting.
            if (std::optional<std::string> path = FStore->ReadString(name)) FFileNames.Add(std::move(*path));
        }
    }
    FStore->CloseKey();
}

void TMRUList::SaveToRegistry() {
    const std::string keyPath = MRUKeyPath(FRegistryPath);
    if (keyPath.empty() || !FStore) return;
    if (!FStore->OpenKey(keyPath, true)) return;
    // Only the unbroken run MRU1, MRU2, ... is removed; values beyond the first
    // gap stay, and may be read again by a later run with a larger MaxItems.
    for (std::uint64_t i = 1; FStore->ValueExists(MRUValueName(i)); ++i)
        FStore->DeleteValue(MRUValueName(i));
    // A value that cannot be written ends the save, silently: it runs while the
    // program ends, when there is nobody left to tell.
    for (std::size_t p = 0; p < FFileNames.Count(); ++p)
        if (!FStore->WriteString(MRUValueName(p + 1), FFileNames[p])) break;
    FStore->CloseKey();
}

std::string TMRUList::Caption(std::size_t index) const {
    return MRUCaption(FFileNames[index], FShowFullPath);
}

std::string MRUCaption(const std::string& path, bool showFullPath) {
    const std::string_view shown = showFullPath ? std::string_view(path) : PathFileName(path);
    std::string caption;
    caption.reserve(shown.size());
    for (const char c : shown) {
        caption += c;
        if (c == '&') caption += '&';
    }
    return caption;
}

std::string MRUValueName(std::uint64_t position) {
    return "MRU" + std::to_string(position);
}

std::string MRUKeyPath(const std::string& registryPath) {
    return (!registryPath.empty() && registryPath.front() == '\\') ? registryPath.substr(1) : registryPath;
}
