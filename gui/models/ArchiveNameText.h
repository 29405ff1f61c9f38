#pragma once

#include "core/archive/NameCodec.h"

#include <QString>

#include <string_view>

// Archive names (bytes in the code page the user chose) as the window shows
// them: the one place where they become display text.
inline QString ArchiveNameText(std::string_view archiveBytes, const TNameCodec& names) {
    return QString::fromStdString(names.Text(archiveBytes));
}
