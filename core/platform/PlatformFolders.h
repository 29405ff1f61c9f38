#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The folders below an extraction's destination, held open by handle
// (descriptors, as PlatformFiles.h says), and what is looked at and made in
// them. Nothing below a held folder is reached through a link: a folder
// swapped for one by another process while the run goes on cannot lead a
// file outside.

// The most bytes one name of a file may have on the host.
inline constexpr std::size_t kLongestFileName = 255;

enum class TFolderOpening : std::uint8_t {
    Opened,
    Missing,      // a folder on the way does not exist
    SymbolicLink, // a link (on Windows any reparse point) on the way or at its end
    Failed        // anything else; LastSystemError tells what
};
struct TFolderHandle {
    TFolderOpening End;
    int Handle; // -1 unless Opened
};

// The destination folder at `path`, opened by name (it may be a link
// itself) to be held; -1 on failure.
int HoldFolder(const std::string& path);

// The folder `relative` ("/"-separated, no ".." component) below the held
// folder `folder`; "" is the folder itself, opened anew.
TFolderHandle OpenFolderBeneath(int folder, std::string_view relative);

enum class TFolderMaking : std::uint8_t { Made, Existed, Failed };
// Creates the folder `name` in the held folder `folder`.
TFolderMaking MakeFolderIn(int folder, const std::string& name);

// True when `name` in the held folder `folder` is a link itself.
bool IsLinkIn(int folder, std::string_view name);

// How many handles the process may hold open now; nullopt without a bound.
std::optional<std::size_t> OpenHandleLimit();
