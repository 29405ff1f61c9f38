// The window's recent-files list, adpMRU1, behind File > Open again.
#include "gui/recent/UserRecentStore.h"
#include "gui/recent/adpMRU.h"
#include "gui/window/Command.h"
#include "gui/window/Main.h"

#include <QMenu>

void TfrmMain::SetUpRecentFiles() {
    // A child of the window: Qt releases it after FormDestroy has run, and its
    // destructor then writes the list - the only time the list is written.
    // The same store keeps the other choices made in the window.
    if (!FRecentStore) FRecentStore = CreateUserRecentStore();
    adpMRU1 = new TadpMRU(this, FRecentStore);
    adpMRU1->setObjectName(QStringLiteral("adpMRU1"));
    adpMRU1->SetMaxItems(5);
    adpMRU1->SetRegistryPath("\\Software\\Corvina Vaultscope");
    adpMRU1->SetParentMenuItem(Erneutffnen1);
    adpMRU1->SetOnClick([this](TadpMRU* sender, const std::string& path) {
        RunCommand(*this, [&] { adpMRU1Click(sender, path); });
    });
    adpMRU1->SetupComplete();
}
