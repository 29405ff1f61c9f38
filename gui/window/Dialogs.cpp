/*
 * Shows the window's modal dialogs with Qt's own classes. OpenFile and SaveFile set up a dialog
 * and share RunFileDialog to run it, while the two message methods differ only in the icon they
 * pass to ShowMessageBox. Each call blocks until the user answers.
 */
#include "gui/window/Dialogs.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace {

QString RunFileDialog(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Cancelling and an empty selection both give an empty string, since value(0) tolerates an
    // empty list.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, kApplicationTitle, text, QMessageBox::Ok, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    // Centred on the screen rather than on the window, as the platform's
    // own message boxes are.
    box.adjustSize();
    // Without a parent the primary screen is used; without any screen the box stays where Qt puts
    // it.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = box.frameGeometry();
        // A 400 by 200 frame on a 1920 by 1040 area starting at 0,0 gets its corner at 760,420.
        frame.moveCenter(screen->availableGeometry().center());
        box.move(frame.topLeft());
    }
    box.exec();
}

} // namespace

QString TQtDialogs::OpenFile(QWidget* parent, const QString& filter, const QString& proposed) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(filter);
    if (!proposed.isEmpty()) dialog.selectFile(proposed);
    return RunFileDialog(dialog);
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

void TQtDialogs::ErrorMessage(QWidget* parent, const QString& text) {
    ShowMessageBox(parent, QMessageBox::Critical, text);
}
