#pragma once

#include <optional>
#include <string>

class IRecentStore;

// Choices the window keeps between runs, as string values beside the
// recent-files list under its key. Each is read and written on its own, at
// once, so that the list's own writing on exit leaves them as they are.
std::optional<std::string> ReadKeptValue(IRecentStore& store, const std::string& name);
void KeepValue(IRecentStore& store, const std::string& name, const std::string& value);
