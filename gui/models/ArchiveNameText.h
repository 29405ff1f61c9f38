#pragma once

#include "core/archive/NameCodec.h"

#include <QString>

#include <string_view>

// Archive names (Windows-1252 bytes) as the window shows them: the one place
// where they become display text.
inline QString ArchiveNameText(std::string_view archiveBytes) {
    return QString::fromStdString(Cp1252ToUtf8(archiveBytes));
}
