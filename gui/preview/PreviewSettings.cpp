/*
 * Keeps one yes-or-no setting through a QSettings object that each call makes anew, so nothing is
 * cached between reading and writing, and a change is stored when the object goes at the end of
 * the call.
 */
#include "gui/preview/PreviewSettings.h"

#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace {

const QString kPreviewKey = QStringLiteral("View/Preview");

std::unique_ptr<QSettings> ViewSettings() {
#ifdef _WIN32
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\Corvina Vaultscope"),
                                       QSettings::NativeFormat);
#else
    // The generic folder, as for the recent files: it does not depend on the
    // application names set at start.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Without a folder there is no settings object: reading then gives false and writing does
    // nothing.
    if (folder.isEmpty()) return nullptr;
    return std::make_unique<QSettings>(folder + QStringLiteral("/Corvina Vaultscope/view.ini"),
                                       QSettings::IniFormat);
#endif
}

} // namespace

bool PreviewPaneWanted() {
    const std::unique_ptr<QSettings> settings = ViewSettings();
    return settings && settings->value(kPreviewKey, false).toBool();
}

void RememberPreviewPane(bool shown) {
    if (const std::unique_ptr<QSettings> settings = ViewSettings()) settings->setValue(kPreviewKey, shown);
}
