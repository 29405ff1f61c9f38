#pragma once

#include <string>

// The folder an extraction "here" writes into: beside the archive, named as
// the archive without its extension ("Game.rcf" gives "Game"), or "Game (2)",
// "Game (3)" and on while the name is taken by anything. The folder is made
// by this call, so it is new and no other run writes into it. Throws
// EFCreateError for a folder that cannot be made. Paths are host paths.
std::string MakeFolderBeside(const std::string& archivePath);
