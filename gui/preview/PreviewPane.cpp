/*
 * Shows one archive entry under its name and facts, on a stack of pages for a message, an image or
 * text. A request runs LoadPreview on the pane's single worker thread, and its result is queued
 * back to the pane's own thread, where the widgets are filled. Text and hex then go into the view
 * part by part across event loop passes. Each start and each clear raises a shared counter; the
 * worker, the queued result and the text parts compare their number with it and stop once it has
 * moved on.
 */
#include "gui/preview/PreviewPane.h"

#include "gui/models/ArchiveNameText.h"
#include "gui/preview/PreviewImageView.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextCursor>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// How much text one pass of the event loop adds to the view.
constexpr qsizetype kTextPartLength = 64 * 1024;

} // namespace

TPreviewPane::TPreviewPane(QWidget* parent)
    : QWidget(parent), FGeneration(std::make_shared<std::atomic<std::uint64_t>>(0)) {
    setObjectName(QStringLiteral("Preview"));
    setAccessibleName(QStringLiteral("Preview"));
    setMinimumWidth(30);
    // Ignored horizontally, so a long name or a wide page cannot force the pane wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    const auto label = [this, layout](const char* name) {
        auto* created = new QLabel(this);
        created->setObjectName(QString::fromLatin1(name));
        created->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Names come from the archive; as plain text, one containing markup is shown literally.
        created->setTextFormat(Qt::PlainText);
        layout->addWidget(created);
        return created;
    };
    FName = label("PreviewName");
    FName->setWordWrap(true);
    QFont bold = FName->font();
    bold.setBold(true);
    FName->setFont(bold);
    FFacts = label("PreviewFacts");
    FFacts->setWordWrap(true);
    FDetails = label("PreviewDetails");

    FPages = new QStackedWidget(this);
    layout->addWidget(FPages, 1);

    FMessage = new QLabel(FPages);
    FMessage->setObjectName(QStringLiteral("PreviewMessage"));
    FMessage->setAlignment(Qt::AlignCenter);
    FMessage->setWordWrap(true);
    FMessage->setTextFormat(Qt::PlainText);
    FPages->addWidget(FMessage);

    FImageScroll = new QScrollArea(FPages);
    FImageScroll->setWidgetResizable(true);
    FImageScroll->setFrameShape(QFrame::NoFrame);
    FImageView = new TPreviewImageView(FImageScroll);
    FImageView->setObjectName(QStringLiteral("PreviewImage"));
    FImageScroll->setWidget(FImageView);
    FPages->addWidget(FImageScroll);

    FTextPage = new QWidget(FPages);
    auto* textLayout = new QVBoxLayout(FTextPage);
    textLayout->setContentsMargins(0, 0, 0, 0);
    FText = new QPlainTextEdit(FTextPage);
    FText->setObjectName(QStringLiteral("PreviewText"));
    FText->setReadOnly(true);
    FText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FText->setLineWrapMode(QPlainTextEdit::NoWrap);
    textLayout->addWidget(FText, 1);
    FMore = new QPushButton(QStringLiteral("More"), FTextPage);
    FMore->setObjectName(QStringLiteral("PreviewMore"));
    FMore->setToolTip(QStringLiteral("Show the next %1 KiB").arg(kPreviewHexPageBytes >> 10));
    textLayout->addWidget(FMore, 0, Qt::AlignLeft);
    FPages->addWidget(FTextPage);
    connect(FMore, &QPushButton::clicked, this, [this] { LoadMore(); });

    // One thread: a load outdated while it waits returns at once.
    FPool = new QThreadPool(this);
    FPool->setMaxThreadCount(1);
    // Needs the labels, pages and pool to exist, so it comes last.
    Clear();
}

TPreviewPane::~TPreviewPane() {
    // A running load ends at its next step; what it posts dies with the pane.
    FGeneration->fetch_add(1);
    FPool->clear();
    // The running load still uses the pane to post its result, so the pane must outlive it.
    FPool->waitForDone();
}

void TPreviewPane::ShowEntry(const std::string& archivePath, const TFileEntry& entry, const TNameCodec& names,
                             const std::optional<TPreviewHit>& hit) {
    FName->setText(ArchiveNameText(entry.Name, names));
    FFacts->setText(EntryFactsText(entry));
    FDetails->clear();
    FText->clear();
    FImageView->SetImage({}, {});
    ShowMessage(QStringLiteral("Loading..."));
    Start({archivePath, entry, 0, names.CodePage(), hit});
}

void TPreviewPane::Clear() {
    // Raised before the pool is emptied, so a load already running sees that it is outdated as
    // well.
    FGeneration->fetch_add(1);
    FPool->clear();
    FLoading = false;
    FShown = {};
    FNextHexStart = 0;
    FPendingText.clear();
    FName->clear();
    FFacts->clear();
    FDetails->clear();
    FText->clear();
    FImageView->SetImage({}, {});
    ShowMessage(QStringLiteral("No file selected"));
}

void TPreviewPane::Start(TPreviewRequest request) {
    // Kept before the request is moved into the worker; Present and LoadMore read it later.
    FShown = request;
    FLoading = true;
    // fetch_add returns the old value: with the counter at 4, it becomes 5 and this load is number
    // 5.
    const std::uint64_t generation = FGeneration->fetch_add(1) + 1;
    // Queued loads not yet begun are outdated now.
    FPool->clear();
    // The worker holds its own reference to the counter and its own copy of the request, so it
    // reads no pane members.
    FPool->start([this, generation, request = std::move(request), latest = FGeneration] {
        const auto outdated = [&] { return latest->load() != generation; };
        if (outdated()) return;
        TPreviewResult result = LoadPreview(request, outdated);
        // A cancelled load returns an empty message, which must not reach the screen.
        if (outdated()) return;
        QMetaObject::invokeMethod(
            this, [this, generation, result = std::move(result)] { Present(generation, result); },
            Qt::QueuedConnection);
    });
}

void TPreviewPane::Present(std::uint64_t generation, const TPreviewResult& result) {
    // Another entry may have been chosen while this result waited in the event queue.
    if (generation != FGeneration->load()) return;
    // Judged by the requested start, not by the rows received: a page opened at a hit deep in the
    // entry was requested with 0, so it replaces the old text instead of extending it.
    const bool moreHex = result.Kind == TPreviewResult::TKind::Hex && FShown.HexStart > 0;
    FDetails->setText(result.Details);
    switch (result.Kind) {
    case TPreviewResult::TKind::Message:
        ShowMessage(result.Body);
        break;
    case TPreviewResult::TKind::Image:
        FImageView->SetImage(result.Image, result.FitImage);
        FPages->setCurrentWidget(FImageScroll);
        break;
    case TPreviewResult::TKind::Text:
    case TPreviewResult::TKind::Hex: {
        const bool hex = result.Kind == TPreviewResult::TKind::Hex;
        if (!moreHex) {
            FText->clear();
            FHitAt = result.HitAt;
            FHitLength = result.HitLength;
        }
        FText->setLineWrapMode(hex ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        FNextHexStart = hex ? result.NextHexStart : 0;
        // For a 100 KiB entry the first page ends at 64 KiB, so the button shows; the second ends
        // at 100 KiB and hides it.
        FMore->setVisible(hex && result.NextHexStart < FShown.Entry.Size);
        FMore->setEnabled(false);
        FPages->setCurrentWidget(FTextPage);
        FPendingText = result.Body;
        FPendingAt = 0;
        AppendTextPart(generation);
        // Loading is not over yet: AppendTextPart clears the flag and emits the signal after the
        // last part.
        return;
    }
    }
    FLoading = false;
    emit PreviewShown();
}

void TPreviewPane::AppendTextPart(std::uint64_t generation) {
    if (generation != FGeneration->load()) return;
    // A part ends at a line end where there is one, so each pass of the event
    // loop adds whole lines and stays short.
    qsizetype end = std::min(FPendingText.size(), FPendingAt + kTextPartLength);
    if (end < FPendingText.size()) {
        const qsizetype lineEnd = FPendingText.lastIndexOf(u'\n', end - 1);
        // With a part starting at 0 and its last line end at 65500, the part ends at 65501. A line
        // end before FPendingAt belongs to an earlier part and would leave no progress, so an
        // overlong line is cut at the limit.
        if (lineEnd >= FPendingAt) end = lineEnd + 1;
    }
    // Through a cursor of its own: what the user is looking at stays put.
    QTextCursor cursor(FText->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(FPendingText.sliced(FPendingAt, end - FPendingAt));
    FPendingAt = end;
    if (FPendingAt < FPendingText.size()) {
        QTimer::singleShot(0, this, [this, generation] { AppendTextPart(generation); });
        return;
    }
    FPendingText.clear();
    // Selected only now, because the position may lie in any part and must exist in the document.
    // For a hex hit at byte 37, the row starts at 32 and column 5 gives position 10 + 15 = 25,
    // with two digits selected.
    if (FHitAt >= 0) {
        QTextCursor hit(FText->document());
        hit.setPosition(FHitAt);
        hit.setPosition(FHitAt + FHitLength, QTextCursor::KeepAnchor);
        FText->setTextCursor(hit);
        FText->ensureCursorVisible();
        // Reset so that a further hex page, which brings no hit, leaves the user's selection and
        // scroll position alone.
        FHitAt = -1;
    }
    FLoading = false;
    FMore->setEnabled(true);
    emit PreviewShown();
}

void TPreviewPane::ShowMessage(const QString& text) {
    FMessage->setText(text);
    FPages->setCurrentWidget(FMessage);
}

void TPreviewPane::LoadMore() {
    // Zero means that no hex is shown; a start at the entry's size means that nothing is left.
    if (FNextHexStart == 0 || FNextHexStart >= FShown.Entry.Size) return;
    FMore->setEnabled(false);
    TPreviewRequest request = FShown;
    // A start above zero makes the loader go straight to hex and Present append the rows.
    request.HexStart = FNextHexStart;
    Start(std::move(request));
}

QString TPreviewPane::HeaderText() const {
    return FName->text() + u'\n' + FFacts->text();
}

QString TPreviewPane::DetailsText() const {
    return FDetails->text();
}

// While parts are still being added, this returns only the text inserted so far.
QString TPreviewPane::BodyText() const {
    if (FPages->currentWidget() == FMessage) return FMessage->text();
    if (FPages->currentWidget() == FTextPage) return FText->toPlainText();
    return {};
}

// Qt separates the lines of a selection with U+2029 instead of a newline.
QString TPreviewPane::SelectedText() const {
    return FText->textCursor().selectedText();
}

bool TPreviewPane::ShowsImage() const {
    return FPages->currentWidget() == FImageScroll;
}
