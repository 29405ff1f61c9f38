/*
 * Builds the find dialog and judges its input on each edit. A change of the text or of the hex box
 * runs Check, which compiles the query made from the current fields; the outcome sets both the
 * message and the OK button.
 */
#include "gui/window/FindInFilesDialog.h"

#include "core/archive/FileErrors.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TContentQuery QueryOf(const TFindRequest& request) {
    TContentQuery query;
    // The pattern stays as typed, in UTF-8: for "48 65 6C" with Hex set, the digits themselves are
    // passed on, not the bytes they spell.
    query.Pattern = request.Text.toStdString();
    query.Hex = request.Hex;
    query.IgnoreCase = !request.Hex;
    query.Utf16 = !request.Hex;
    return query;
}

TFindInFilesDialog::TFindInFilesDialog(const TFindRequest& last, bool folderSelected, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Find in files"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FText = new QLineEdit(last.Text, this);
    FText->setObjectName(QStringLiteral("edFindText"));
    FText->setMinimumWidth(320);
    form->addRow(QStringLiteral("&Find:"), FText);
    layout->addLayout(form);
    FHex = new QCheckBox(QStringLiteral("&Hex bytes (48 65 6C)"), this);
    FHex->setObjectName(QStringLiteral("cbFindHex"));
    FHex->setChecked(last.Hex);
    layout->addWidget(FHex);
    FEverywhere = new QRadioButton(QStringLiteral("In &every open archive"), this);
    FEverywhere->setObjectName(QStringLiteral("rbFindEverywhere"));
    FBelowFolder = new QRadioButton(QStringLiteral("Below the &selected folder"), this);
    FBelowFolder->setObjectName(QStringLiteral("rbFindBelowFolder"));
    // Without a selected folder the choice falls back to every archive, even if the last request
    // was below a folder, so the disabled button is never the checked one.
    FBelowFolder->setEnabled(folderSelected);
    (last.BelowFolder && folderSelected ? FBelowFolder : FEverywhere)->setChecked(true);
    layout->addWidget(FEverywhere);
    layout->addWidget(FBelowFolder);
    FProblem = new QLabel(this);
    FProblem->setObjectName(QStringLiteral("lbFindProblem"));
    layout->addWidget(FProblem);
    FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(FButtons);
    connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FText, &QLineEdit::textChanged, this, [this] { Check(); });
    connect(FHex, &QCheckBox::toggled, this, [this] { Check(); });
    FText->selectAll();
    // The fields were filled before the signals were connected, so the first state of OK and the
    // message has to be set here.
    Check();
}

TFindRequest TFindInFilesDialog::Request() const {
    // The two radio buttons share a parent and so exclude each other; reading one is enough.
    return {FText->text(), FHex->isChecked(), FBelowFolder->isChecked()};
}

void TFindInFilesDialog::Check() {
    QString problem;
    if (!FText->text().isEmpty()) {
        try {
            // Compiled only to see whether it throws; the result is dropped.
            TContentPattern::Compile(QueryOf(Request()));
        } catch (const ECoreError& error) {
            problem = QString::fromUtf8(error.what());
        }
    }
    FProblem->setText(problem);
    FProblem->setVisible(!problem.isEmpty());
    // Empty text gives no message, yet still keeps OK disabled.
    FButtons->button(QDialogButtonBox::Ok)->setEnabled(!FText->text().isEmpty() && problem.isEmpty());
}
