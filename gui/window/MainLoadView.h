#pragma once

// The window as loading sees it: the status line, the tree model and the event
// pump. Only the window's own files include this.
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/NameOrderPreparer.h"
#include "gui/window/ListRowMemory.h"
#include "gui/window/Main.h"

#include <QCoreApplication>

class TfrmMain::TLoadView final : public ILoadObserver {
  public:
    explicit TLoadView(TfrmMain& window) : W(window) {}

    void ProgressText(const std::string& text) override { W.SetStatusText(QString::fromStdString(text)); }
    void TreeAboutToBeCleared() override { W.FTreeModel->BeginClear(); }
    void TreeCleared() override { W.FTreeModel->EndClear(); }
    void NodeAboutToBeAdded(const TDirectoryNode* parent, std::int32_t row) override {
        W.FTreeModel->NodeAboutToBeAdded(parent, row);
    }
    void NodeAdded(TDirectoryNode* node) override { W.FTreeModel->NodeAdded(node); }
    // The name order is made from the reader's names alone, so it is made
    // while the tree is being filled.
    void ReaderOpened() override {
        W.PrepareNameOrder(W.Names());
        W.FListRows->Prepare(static_cast<std::size_t>(W.Reader().Count()));
    }
    void ReaderClosing() override {
        W.FNameOrder->Drop();
        W.FListRows->Drop();
    }
    void ProcessEvents() override {
        // A human reads no more than a few status texts a second.
        if (!W.FStatusShown.isValid() || W.FStatusShown.elapsed() >= 40) W.ShowStatusText();
        QCoreApplication::processEvents();
    }

  private:
    TfrmMain& W;
};
