#pragma once

#include "gui/recent/MRUList.h"
#include "gui/recent/RecentStore.h"

#include <QAction>
#include <QMetaObject>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QMenu;
class TadpMRU;

// A menu item of the recent-files list. Its class marks the items that TadpMRU
// manages; Tag is the position of its path in the list, 0 for the newest.
class TMRUMenuItem : public QAction {
    Q_OBJECT

  public:
    explicit TMRUMenuItem(QObject* owner = nullptr) : QAction(owner) {}
    TMRUMenuItem(const QString& caption, QObject* owner) : QAction(caption, owner) {}

    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

  private:
    int FTag = 0;
};

// Called with the component and the chosen path when a recent-file item is
// chosen. A plain callable rather than a Qt signal: the component has exactly
// one listener, set like its other settings.
using TMRUClickEvent = std::function<void(TadpMRU* sender, const std::string& path)>;

// The recent-files list: the archives opened last, newest first, shown as one
// item each in the submenu ParentMenuItem and kept between runs in a store.
// Owned by its window (the QObject owner), which sets it up like this:
//
//   adpMRU1 = new TadpMRU(this, store);   // e.g. CreateUserRecentStore()
//   adpMRU1->SetMaxItems(5);
//   adpMRU1->SetRegistryPath("\\Software\\Corvina Vaultscope");
//   adpMRU1->SetParentMenuItem(Erneutffnen1);
//   adpMRU1->SetOnClick(...);
//   adpMRU1->SetupComplete();
//
// The list reaches the store only when the component is destroyed. Paths are
// UTF-8 host paths.
class TadpMRU : public QObject {
    Q_OBJECT

  public:
    enum class TOperation { opInsert, opRemove };

    TadpMRU(QObject* owner, std::shared_ptr<IRecentStore> store);
    // Saves the list, then releases every item the component created.
    ~TadpMRU() override;

    const TMRUStrings& FileNames() const { return FList.FileNames(); }

    std::uint32_t MaxItems() const { return FList.MaxItems(); }
    void SetMaxItems(std::uint32_t value) { FList.SetMaxItems(value); }
    bool ShowFullPath() const { return FList.ShowFullPath(); }
    void SetShowFullPath(bool value) { FList.SetShowFullPath(value); }
    const std::string& RegistryPath() const { return FList.RegistryPath(); }
    void SetRegistryPath(const std::string& value) { FList.SetRegistryPath(value); }
    QMenu* ParentMenuItem() const { return FParentMenuItem; }
    void SetParentMenuItem(QMenu* value);
    const TMRUClickEvent& OnClick() const { return FOnClick; }
    void SetOnClick(TMRUClickEvent value) { FOnClick = std::move(value); }

    void AddFileName(const std::string& path) { FList.AddFileName(path); }
    void LoadFromRegistry() { FList.LoadFromRegistry(); }
    void SaveToRegistry() { FList.SaveToRegistry(); }
    void RebuildMenu();
    void RemoveMenuItems();
    // `item` is the clicked object; anything but a TMRUMenuItem is ignored.
    void MenuItemClick(QObject* item);
    // The owner has applied all settings: loads the list once more.
    void SetupComplete() { FList.SetupComplete(); }
    // Told when an object the component refers to goes away; the parent
    // menu's destruction arrives here as a removal.
    void ComponentNotification(QObject* component, TOperation operation);

  private:
    TMRUList FList;
    QMenu* FParentMenuItem = nullptr;
    // The menu as the QObject that reports its destruction, compared without
    // touching the menu while it is being destroyed.
    QObject* FParentObject = nullptr;
    QMetaObject::Connection FParentWatch;
    TMRUClickEvent FOnClick;
};
