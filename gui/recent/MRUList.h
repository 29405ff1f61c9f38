#pragma once

#include "gui/recent/MRUStrings.h"
#include "gui/recent/RecentStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Everything of the recent-files component that needs neither the GUI toolkit
// nor a particular store: the list of paths and its rules, the settings and
// their setters, loading and saving through an IRecentStore, and the menu
// captions. The Qt component TadpMRU holds one and turns OnRebuild into menu
// items.
class TMRUList {
  public:
    using TNotifyEvent = std::function<void()>;

    static constexpr std::uint32_t DefaultMaxItems = 4;
    // What a MaxItems with the top bit set becomes.
    static constexpr std::uint32_t LargestMaxItems = 2147483646;

    // `store` may be empty: loading and saving then do nothing.
    explicit TMRUList(std::shared_ptr<IRecentStore> store);
    TMRUList(const TMRUList&) = delete;
    TMRUList& operator=(const TMRUList&) = delete;

    // Runs whenever the menu must show the list anew: after every change of the
    // list (see TMRUStrings) and of ShowFullPath. Empty detaches it.
    void SetOnRebuild(TNotifyEvent onRebuild) { FOnRebuild = std::move(onRebuild); }

    const TMRUStrings& FileNames() const { return FFileNames; }

    std::uint32_t MaxItems() const { return FMaxItems; }
    void SetMaxItems(std::uint32_t value);

    bool ShowFullPath() const { return FShowFullPath; }
    void SetShowFullPath(bool value);

    const std::string& RegistryPath() const { return FRegistryPath; }
    // A different value (case counts) is stored and the list loaded at once.
    void SetRegistryPath(const std::string& value);

    // The owner has applied all its settings.
    void SetupComplete();

    // Puts `path` at the top, dropping an entry equal to it ignoring case and
    // the oldest ones beyond MaxItems; one rebuild. An empty path is ignored.
    void AddFileName(const std::string& path);

    // Failures are not reported: a missing key leaves the list as it is, an
    // unreadable value is skipped, a save that cannot open or write its key
    // stops quietly.
    void LoadFromRegistry();
    void SaveToRegistry();

    // Menu caption of the path at `index` under the current ShowFullPath.
    std::string Caption(std::size_t index) const;

  private:
    void ListChanged();

    TMRUStrings FFileNames;
    std::uint32_t FMaxItems = DefaultMaxItems;
    bool FShowFullPath = true;
    std::string FRegistryPath;
    std::shared_ptr<IRecentStore> FStore;
    TNotifyEvent FOnRebuild;
};

// The caption of a recent-file item: the path or its file-name part
// (PathFileName, which also ends the folder part at the host's "/") with every
// "&" doubled, so the menu shows it literally and no letter becomes a shortcut.
std::string MRUCaption(const std::string& path, bool showFullPath);

// "MRU" followed by the 1-based position in decimal.
std::string MRUValueName(std::uint64_t position);

// The store's key for a RegistryPath: a leading backslash only says that the
// path starts at the user's root and is dropped.
std::string MRUKeyPath(const std::string& registryPath);
