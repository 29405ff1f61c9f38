// The recent-files list (adpMRU1) is not part of the window yet; until it is,
// a loaded archive only makes Open again available, as a successful load does.
// This file goes away when the list is set up with its component.
#include "browser/Main.h"

void TfrmMain::SetUpRecentFiles() {}

void TfrmMain::AddRecentFile(const std::string&) {
    SetOpenAgainEnabled(true);
}
