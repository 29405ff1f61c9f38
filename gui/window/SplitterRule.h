#pragma once

#include <algorithm>

// The tree's width for a splitter drag that asks for `requested` pixels in a
// client area `clientWidth` wide: the list keeps at least 30 pixels (the
// splitter itself is one), and a tree of 30 pixels or less collapses to 0, from
// where it can be dragged out again.
inline int SplitterTreeWidth(int requested, int clientWidth) {
    const int width = std::min(requested, clientWidth - 31);
    return width <= 30 ? 0 : width;
}
