#include "gui/recent/adpMRU.h"

#include <QList>
#include <QMenu>
#include <QString>

TadpMRU::TadpMRU(QObject* owner, std::shared_ptr<IRecentStore> store)
    : QObject(owner), FList(std::move(store)) {
    FList.SetOnRebuild([this] { RebuildMenu(); });
}

TadpMRU::~TadpMRU() {
    // The program is ending: a store that fails cannot be helped and must not
    // keep it from ending.
    try {
        FList.SaveToRegistry();
    } catch (...) {
    }
    FList.SetOnRebuild(nullptr);
    // An item still in a submenu leaves it as it is deleted.
    qDeleteAll(findChildren<TMRUMenuItem*>(Qt::FindDirectChildrenOnly));
}

void TadpMRU::SetParentMenuItem(QMenu* value) {
    if (value == FParentMenuItem) return;
    RemoveMenuItems();
    disconnect(FParentWatch);
    FParentMenuItem = value;
    FParentObject = value;
    if (value != nullptr)
        FParentWatch = connect(value, &QObject::destroyed, this,
                               [this](QObject* gone) { ComponentNotification(gone, TOperation::opRemove); });
    RebuildMenu();
}

void TadpMRU::ComponentNotification(QObject* component, TOperation operation) {
    if (operation != TOperation::opRemove || component == nullptr || component != FParentObject) return;
    disconnect(FParentWatch);
    FParentMenuItem = nullptr;
    FParentObject = nullptr;
}

void TadpMRU::RebuildMenu() {
    if (FParentMenuItem == nullptr) return;
    RemoveMenuItems();
    const TMRUStrings& names = FList.FileNames();
    for (std::size_t p = 0; p < names.Count(); ++p) {
        auto* item = new TMRUMenuItem(QString::fromStdString(FList.Caption(p)), this);
        item->SetTag(static_cast<int>(p));
        connect(item, &QAction::triggered, this, [this, item] { MenuItemClick(item); });
        FParentMenuItem->addAction(item);
    }
}

void TadpMRU::RemoveMenuItems() {
    if (FParentMenuItem == nullptr) return;
    const QList<QAction*> children = FParentMenuItem->actions();
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        auto* item = qobject_cast<TMRUMenuItem*>(children[i]);
        if (item == nullptr) continue;
        FParentMenuItem->removeAction(item);
        // Ours are not used again. Deferred, because the click that led here
        // may still be running in one of them.
        if (item->parent() == this) item->deleteLater();
    }
}

void TadpMRU::MenuItemClick(QObject* item) {
    const auto* menuItem = qobject_cast<TMRUMenuItem*>(item);
    if (!FOnClick || menuItem == nullptr) return;
    const TMRUStrings& names = FList.FileNames();
    if (menuItem->Tag() < 0 || static_cast<std::size_t>(menuItem->Tag()) >= names.Count()) return;
    // Copies: the handler typically adds the path again, which rebuilds the list.
    const std::string path = names[static_cast<std::size_t>(menuItem->Tag())];
    const TMRUClickEvent handler = FOnClick;
    handler(this, path);
}
