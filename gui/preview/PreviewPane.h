#pragma once

#include "core/archive/NameCodec.h"
#include "core/archive/uRcfReader.h"
#include "gui/preview/PreviewLoad.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QThreadPool;
class TPreviewImageView;

// The pane beside the file list that shows one entry: as an image, as text or
// in hex, under its name, size, offset and ident. Loading runs on a thread of
// the pane's own; each new entry outdates every load before it, and an
// outdated result is dropped, so the window never waits for a preview.
class TPreviewPane final : public QWidget {
    Q_OBJECT

  public:
    explicit TPreviewPane(QWidget* parent = nullptr);
    ~TPreviewPane() override;

    // Starts showing `entry` of the archive file at `archivePath`. With a
    // search's hit, text opens with the hit selected, and what is not an
    // image as hex from the hit's row.
    void ShowEntry(const std::string& archivePath, const TFileEntry& entry, const TNameCodec& names,
                   const std::optional<TPreviewHit>& hit = std::nullopt);
    // Shows nothing and forgets any load still running; nothing the pane
    // holds refers to the archive afterwards.
    void Clear();

    // True from ShowEntry or More until its result is shown.
    bool Loading() const { return FLoading; }
    // What is shown, for whoever checks the pane.
    QString HeaderText() const;
    QString DetailsText() const;
    // The text, the hex rows or the message; empty for an image.
    QString BodyText() const;
    bool ShowsImage() const;
    // The text selected in the text or hex view: a hit once it is shown.
    QString SelectedText() const;
    TPreviewImageView* ImageView() const { return FImageView; }
    QPushButton* MoreButton() const { return FMore; }

  signals:
    // A result has been put on screen.
    void PreviewShown();

  private:
    void Start(TPreviewRequest request);
    void Present(std::uint64_t generation, const TPreviewResult& result);
    // Adds the next part of FPendingText to the text view, and the part after
    // it in the next pass of the event loop, until all of it is shown.
    void AppendTextPart(std::uint64_t generation);
    void ShowMessage(const QString& text);
    void LoadMore();

    QLabel* FName = nullptr;
    QLabel* FFacts = nullptr;
    QLabel* FDetails = nullptr;
    QStackedWidget* FPages = nullptr;
    QLabel* FMessage = nullptr;
    QScrollArea* FImageScroll = nullptr;
    TPreviewImageView* FImageView = nullptr;
    QWidget* FTextPage = nullptr;
    QPlainTextEdit* FText = nullptr;
    QPushButton* FMore = nullptr;

    QThreadPool* FPool = nullptr;
    // The newest load's number, read by the loads to notice they are outdated.
    std::shared_ptr<std::atomic<std::uint64_t>> FGeneration;
    bool FLoading = false;
    // Where the hit of the text being shown stands in it, or -1.
    qsizetype FHitAt = -1;
    qsizetype FHitLength = 0;
    // The entry shown, for loading more of its hex.
    TPreviewRequest FShown;
    std::uint64_t FNextHexStart = 0;
    QString FPendingText;
    qsizetype FPendingAt = 0;
};
