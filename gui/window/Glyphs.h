#pragma once

#include <QIcon>
#include <QPixmap>

// The window's own pictures, drawn here rather than taken from any theme.

// The tree's folder glyphs, by image index: 0 the open folder, 1 the closed folder;
// 16 x 16 at normal density.
enum { kOpenFolderGlyph = 0, kClosedFolderGlyph = 1 };
QPixmap FolderGlyph(int imageIndex);

// A node's icon for its not-selected glyph: shows that glyph normally and the
// open folder while the node is selected.
QIcon FolderIcon(int imageIndex);

// The program's icon, for the window and the application: the scalable icon
// that is installed for the desktop, embedded as a resource. Null if that
// resource cannot be read.
QIcon ProgramIcon();
