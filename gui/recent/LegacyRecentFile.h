#pragma once

#include <QSettings>
#include <QString>

#include <optional>

// The recent-files INI file as versions before the QSettings store wrote it:
//
//   [Software\Corvina Vaultscope]
//   MRU1=/home/ann/games/data.rcf
//   MRU2=" lead.rcf"
//
// one section per key, named by the key path, and one "name=value" line per
// value. A value is plain, or in double quotes with the escapes \\ \" \n \r \t
// and \xHH when it has surrounding blanks, control characters or a leading
// double quote. QSettings reads such lines differently (an unquoted comma makes
// a list, a semicolon starts a comment, a backslash always escapes), so such a
// file is read here, once, and written anew by QSettings.
//
// The file's values under QSettings keys ("Software/Corvina Vaultscope/MRU1"):
// each value that reads back as a string; a quoted value that breaks the rules
// as its raw text in a byte array, which is not a string, so it still exists
// and is still skipped. Of two names the first wins, as it did. Nothing when the
// file is missing or unreadable, or has no section with a backslash in its name:
// QSettings never writes one, as it puts the first part of a key in the section
// name and the rest, with backslashes, in the value's name.
std::optional<QSettings::SettingsMap> ReadLegacyRecentFile(const QString& path);
