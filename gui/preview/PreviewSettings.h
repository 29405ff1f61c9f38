#pragma once

// Whether the window shows its preview pane, kept for the next start beside
// the recent-files list: in the registry below
// "HKEY_CURRENT_USER\Software\Corvina Vaultscope" on Windows, elsewhere in
// "<config>/Corvina Vaultscope/view.ini". Off until the user turns it on.
bool PreviewPaneWanted();
void RememberPreviewPane(bool shown);
