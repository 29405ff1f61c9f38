// The extraction commands come with the extraction engine; until then the
// Extract menu, its shortcuts and the double click reach these and nothing
// happens. This file goes away when they are defined with the engine.
#include "browser/Main.h"

void TfrmMain::SetUpExtractPanel() {}

void TfrmMain::ExtractSelectedFile() {}

void TfrmMain::ExtractAllFiles() {}

void TfrmMain::ExtractDirectory() {}
