#include "gui/window/ProgressPanel.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

TProgressPanel::TProgressPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("pnExtract"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    setGeometry(240, 184, 281, kProgressPanelHeight);

    // No layout and a fixed size: a long name stays on its one line and is
    // cut off at the right edge instead of widening or wrapping the label.
    lbExtract = new QLabel(this);
    lbExtract->setObjectName(QStringLiteral("lbExtract"));
    // At least 13, one line of an 8-point font at 96 dpi; a larger font gets
    // its whole line, or underscores and descenders would be cut off.
    lbExtract->move(16, 8);
    lbExtract->setFixedSize(257, std::max(13, lbExtract->fontMetrics().height()));
    lbExtract->setWordWrap(false);
    // Archive names are shown as they are, also one that looks like markup.
    lbExtract->setTextFormat(Qt::PlainText);

    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setGeometry(24, 32, 241, 16);
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    pbProgress->setTextVisible(false);

    btCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setGeometry(103, 56, 75, 25);
    connect(btCancel, &QPushButton::clicked, this, &TProgressPanel::CancelClicked);
    hide();
}

QPoint ProgressPanelPosition(const QSize& windowOuter, const QSize& panel) {
    // Integer division truncates toward zero, also for a negative difference.
    return {(windowOuter.width() - panel.width()) / 2, (windowOuter.height() - panel.height()) / 2};
}

void TProgressPanel::Begin(int maximum, const QSize& windowOuter) {
    FShownText.clear();
    lbExtract->clear();
    pbProgress->setRange(0, maximum);
    pbProgress->setValue(0);
    resize(width(), kProgressPanelHeight);
    move(ProgressPanelPosition(windowOuter, size()));
    raise();
    show();
}

void TProgressPanel::Show(const std::string& text, std::int64_t begun) {
    if (text != FShownText) {
        FShownText = text;
        lbExtract->setText(QString::fromStdString(text));
    }
    const std::int64_t value = std::clamp<std::int64_t>(begun, 0, pbProgress->maximum());
    pbProgress->setValue(static_cast<int>(value));
}
