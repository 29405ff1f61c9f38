/*
 * Puts the window's questions and messages on screen as modal Qt dialogs and turns the outcome
 * into plain values. Cancelling comes back as an empty string or list, an unset choice or nullopt,
 * so callers need no knowledge of the widgets. Nothing is kept between calls: what a dialog should
 * start from is passed in each time.
 */
#include "gui/window/Dialogs.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace {

QString RunFileDialog(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::ReadOnly, false);
    // AnyFile lets the user enter a name that does not exist yet, which saving needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    // value(0) gives an empty string for an empty list, the same result as a cancel.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// Centred on the screen rather than on the window, as the platform's own
// message boxes are.
void CentreOnScreen(QWidget* parent, QMessageBox& box) {
    // The box has not been shown yet, so it is sized first; centring depends on its size.
    box.adjustSize();
    // Without a parent the primary screen is used; without a screen the box stays where the
    // toolkit puts it.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = box.frameGeometry();
        // On an available area of 1920 by 1040 at the origin, a frame of 400 by 200 gets its top
        // left corner at 760, 420.
        frame.moveCenter(screen->availableGeometry().center());
        box.move(frame.topLeft());
    }
}

void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                    const QString& detail = {}) {
    QMessageBox box(icon, kApplicationTitle, text, QMessageBox::Ok, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    // Archive names and system texts are shown as they are.
    box.setTextFormat(Qt::PlainText);
    if (!detail.isEmpty()) box.setInformativeText(detail);
    // Comes after the texts are set, since they decide the size that is centred.
    CentreOnScreen(parent, box);
    box.exec();
}

} // namespace

QStringList TQtDialogs::OpenFiles(QWidget* parent, const QString& filter, const QString& proposed) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(filter);
    // Allows several files at once, but only ones that exist.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (!proposed.isEmpty()) dialog.selectFile(proposed);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString TQtDialogs::SaveFile(QWidget* parent, const QString& fileName) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(fileName);
    return RunFileDialog(dialog);
}

QString TQtDialogs::ChooseFolder(QWidget* parent, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(parent, QString(), startFolder, QFileDialog::ShowDirsOnly);
}

void TQtDialogs::PlainMessage(QWidget* parent, const QString& text) {
    ShowMessageBox(parent, QMessageBox::NoIcon, text);
}

void TQtDialogs::ErrorMessage(QWidget* parent, const QString& text, const QString& detail) {
    ShowMessageBox(parent, QMessageBox::Critical, text, detail);
}

TExistingFileAnswer TQtDialogs::AskExistingFile(QWidget* parent, const QString& path) {
    const QFileInfo file(path);
    // Both names go into one arg call, which replaces the two markers in a single pass. With
    // chained calls, a file named "a%2.txt" would have its own "%2" replaced by the folder.
    QMessageBox box(QMessageBox::Question, kApplicationTitle,
                    QStringLiteral("\u201C%1\u201D exists already in %2.").arg(file.fileName(), file.path()),
                    QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(QStringLiteral("Overwrite it with the file from the archive?"));
    QPushButton* overwrite = box.addButton(QStringLiteral("&Overwrite"), QMessageBox::AcceptRole);
    QPushButton* skip = box.addButton(QStringLiteral("&Skip"), QMessageBox::ActionRole);
    QPushButton* keepBoth = box.addButton(QStringLiteral("&Keep both"), QMessageBox::ActionRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Enter skips, so a hasty key press leaves the existing file alone; Escape counts as Cancel.
    box.setDefaultButton(skip);
    box.setEscapeButton(cancel);
    auto* remaining = new QCheckBox(QStringLiteral("&Do this for the remaining files"), &box);
    box.setCheckBox(remaining);
    CentreOnScreen(parent, box);
    box.exec();
    // Cancel matches none of the branches below and leaves Choice unset, which is how the caller
    // recognises it.
    TExistingFileAnswer answer;
    if (box.clickedButton() == overwrite)
        answer.Choice = TExistingFile::Replace;
    else if (box.clickedButton() == skip)
        answer.Choice = TExistingFile::Skip;
    else if (box.clickedButton() == keepBoth)
        answer.Choice = TExistingFile::KeepBoth;
    // A ticked box counts only together with a choice, so Cancel never carries over to the
    // remaining files.
    answer.ForRemaining = answer.Choice.has_value() && remaining->isChecked();
    return answer;
}

void TQtDialogs::OpenFolder(QWidget* parent, const QString& folder) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        ShowMessageBox(parent, QMessageBox::Warning, QStringLiteral("No file manager could show ") + folder);
}

std::optional<TFindRequest> TQtDialogs::AskFindInFiles(QWidget* parent, const TFindRequest& last,
                                                       bool folderSelected) {
    TFindInFilesDialog dialog(last, folderSelected, parent);
    // The dialog's fields are read only after it was accepted; edits made before a cancel are
    // dropped with it.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Request();
}
