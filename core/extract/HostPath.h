#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TNameCodec;

// How archive names become paths of this host. Archive names are bytes in a
// code page (Windows-1252 unless a codec says otherwise) separated by
// backslashes; host paths are UTF-8 separated by "/". Every path the
// extraction engine opens or creates is formed here.

// The destination folder as used for concatenation: ends in exactly one "/"
// ("out", "out/" and "out//" all give "out/"; "/" stays "/"). A backslash is an
// ordinary character of a host path and is kept. Throws std::invalid_argument
// for an empty folder: there is no destination to keep the files inside.
std::string NormaliseDestinationFolder(std::string_view folder);

// The display text of an archive name: its bytes as UTF-8, backslashes kept.
// Without a codec the name is Windows-1252.
std::string DisplayName(std::string_view archiveName);
std::string DisplayName(std::string_view archiveName, const TNameCodec& codec);

// The path below the destination folder that an archive name is written to:
// UTF-8, each backslash a "/". Nothing else changes; in particular a colon
// stays part of its component. With a codec, as its HostPath makes it: only
// the backslashes it reads as separators become "/", and bytes without a
// character of their own on the host become "%XX".
std::string HostRelativePath(std::string_view archiveName);
std::string HostRelativePath(std::string_view archiveName, const TNameCodec& codec);
// The same, from a Windows-1252 archive name already made UTF-8 by DisplayName.
std::string HostRelativePathOfDisplayName(std::string displayName);

// The folder chain of a host relative path: everything up to and including its
// last "/", empty when it has none. A "/" that stood in the archive name counts
// like a converted backslash, since this host cannot keep it inside a name;
// a colon never separates (so "x:y.txt" has no folder part).
std::string_view HostFolderPart(std::string_view hostRelativePath);

// Why an entry is not written: its host path would not stay below the
// destination folder, or the host cannot take its name.
enum class TRefusal : std::uint8_t {
    ParentComponent, // a ".." component, after backslashes became "/"
    ZeroByte,        // the host would cut the path at the zero byte
    SymbolicLink,    // an existing link below the destination lies on the path
    EmptyFileName,   // nothing after the last separator ("dir\", or an empty name)
    DotFileName,     // the file part is ".", which names the folder itself
    NameTooLong,     // a component longer than the host's NAME_MAX bytes
};

// English text for a refusal, as shown to the user.
const char* RefusalText(TRefusal refusal);

// The checks that need only the host relative path itself. Every ".."
// component is refused, also one that would come back inside (a\..\b): the
// host resolves ".." after following links, so only its absence is a promise.
// Leading separators are harmless: "/etc/x" is appended to the destination
// folder and lands inside it.
std::optional<TRefusal> CheckHostRelativePath(std::string_view hostRelativePath);

// The names a host path holds, which the host must be able to take for the
// file to be written: a file part that is neither empty nor ".", and no
// component longer than NAME_MAX bytes. Apart from CheckHostRelativePath,
// since a path that stays inside may still name no file.
std::optional<TRefusal> CheckHostNames(std::string_view hostRelativePath);
