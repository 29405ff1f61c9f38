#pragma once

#include <string>

namespace rcftest {

// Makes a symbolic link at `at` that leads to `target` (a folder when
// `folder`; it need not exist). On Windows a folder becomes a junction when
// the system refuses symbolic links to an unprivileged user; false there when
// it makes neither, as Wine makes no reparse points. Throws on POSIX, where
// a link can always be made.
bool MakeSymbolicLink(const std::string& target, const std::string& at, bool folder);

// Whether MakeSymbolicLink makes links to files and to folders here: always
// on POSIX; on Windows as the user's rights and the system allow.
bool SystemMakesLinks();

// Why a test of links did not run, for GTEST_SKIP.
inline constexpr const char* kNoLinksHere = "this system makes neither symbolic links nor junctions";

} // namespace rcftest
