#pragma once

#include "gui/preview/PreviewPane.h"
#include "gui/recent/adpMRU.h"
#include "gui/window/Main.h"
#include "gui/window/ViewParts.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace guitest {

// The window's components, found by their object names as a test tool or an
// accessibility client would find them: the window keeps them private.
struct TWindowParts {
    explicit TWindowParts(TfrmMain& window) : W(window) {}

    template <class T> T* Find(const char* name) const {
        T* found = W.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << "no component " << name;
        return found;
    }

    TfrmMain& W;
    QTreeView* tvDirectories = Find<QTreeView>("tvDirectories");
    QTableView* lvFiles = Find<QTableView>("lvFiles");
    QLineEdit* edFilter = Find<QLineEdit>("edFilter");
    QCheckBox* cbAllFolders = Find<QCheckBox>("cbAllFolders");
    QFrame* pnExtract = Find<QFrame>("pnExtract");
    QLabel* lbExtract = Find<QLabel>("lbExtract");
    QProgressBar* pbProgress = Find<QProgressBar>("pbProgress");
    QPushButton* btCancel = Find<QPushButton>("btCancel");
    QStatusBar* StatusBar1 = Find<QStatusBar>("StatusBar1");
    QPushButton* OpenFolder = Find<QPushButton>("OpenFolder");
    TBrowserSplitter* Splitter1 = Find<TBrowserSplitter>("Splitter1");
    QMenuBar* MainMenu1 = Find<QMenuBar>("MainMenu1");
    QMenu* Datei1 = Find<QMenu>("Datei1");
    QAction* ffnen1 = Find<QAction>("ffnen1");
    QAction* Ordnerffnen1 = Find<QAction>("Ordnerffnen1");
    QMenu* Erneutffnen1 = Find<QMenu>("Erneutffnen1");
    QAction* N1 = Find<QAction>("N1");
    QAction* Beenden1 = Find<QAction>("Beenden1");
    QMenu* Extract1 = Find<QMenu>("Extract1");
    QAction* Selectedfile1 = Find<QAction>("Selectedfile1");
    QAction* SelectedfilesasPNG1 = Find<QAction>("SelectedfilesasPNG1");
    QAction* Allfiles1 = Find<QAction>("Allfiles1");
    QAction* Verzeichnisentpacken2 = Find<QAction>("Verzeichnisentpacken2");
    QAction* Extracthere1 = Find<QAction>("Extracthere1");
    QMenu* Search1 = Find<QMenu>("Search1");
    QAction* Filter1 = Find<QAction>("Filter1");
    QAction* Findinfiles1 = Find<QAction>("Findinfiles1");
    QPushButton* CancelSearch = Find<QPushButton>("CancelSearch");
    QMenu* View1 = Find<QMenu>("View1");
    QAction* Preview1 = Find<QAction>("Preview1");
    QMenu* NameEncoding1 = Find<QMenu>("NameEncoding1");
    QMenu* Help1 = Find<QMenu>("Help1");
    QAction* About1 = Find<QAction>("About1");
    QMenu* PopupMenu1 = Find<QMenu>("PopupMenu1");
    QAction* Verzeichnisentpacken1 = Find<QAction>("Verzeichnisentpacken1");
    QAction* Extracthere2 = Find<QAction>("Extracthere2");
    QMenu* PopupMenu2 = Find<QMenu>("PopupMenu2");
    TadpMRU* adpMRU1 = Find<TadpMRU>("adpMRU1");
    TPreviewPane* Preview = W.findChild<TPreviewPane*>();
    // The status line's text as the status bar shows it.
    QLabel* StatusText = Find<QLabel>("StatusText");
};

// A host path as the dialogs give it.
inline QString FromHost(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Lets the event loop run until no job runs; false when one still runs after
// `timeoutMs`.
[[nodiscard]] inline bool WaitIdle(TfrmMain& window, int timeoutMs = 30000) {
    return QTest::qWaitFor([&window] { return !window.Busy(); }, timeoutMs);
}

// LoadArchive as File > Open would start it, and its end.
inline void LoadAndWait(TfrmMain& window, const std::string& path) {
    window.LoadArchive(path);
    ASSERT_TRUE(WaitIdle(window)) << "the load of " << path << " did not end";
}

} // namespace guitest
