#pragma once

#include "core/search/ContentPattern.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// What Search > Find in files looks for and where: a text, found in any
// case of its ASCII letters and also as UTF-16LE, or bytes given in hex
// ("48 65 6C"); in every open archive or below the folder selected in the tree.
struct TFindRequest {
    QString Text;
    bool Hex = false;
    bool BelowFolder = false;

    bool operator==(const TFindRequest&) const = default;
};

// The core's query for it: a text in any case of its ASCII letters and also
// as UTF-16LE; hex bytes exactly.
TContentQuery QueryOf(const TFindRequest& request);

// The dialog that asks for a TFindRequest, filled with the last one. OK waits
// for something to look for: a text, or hex digits that make whole bytes.
class TFindInFilesDialog final : public QDialog {
    Q_OBJECT

  public:
    TFindInFilesDialog(const TFindRequest& last, bool folderSelected, QWidget* parent = nullptr);

    TFindRequest Request() const;

  private:
    void Check();

    QLineEdit* FText = nullptr;
    QCheckBox* FHex = nullptr;
    QRadioButton* FEverywhere = nullptr;
    QRadioButton* FBelowFolder = nullptr;
    QLabel* FProblem = nullptr;
    QDialogButtonBox* FButtons = nullptr;
};
