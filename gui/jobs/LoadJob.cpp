#include "gui/jobs/LoadJob.h"

#include "core/tree/Archive.h"
#include "gui/models/NameOrderPreparer.h"

class TLoadJob::TObserver final : public ILoadObserver {
  public:
    explicit TObserver(TLoadJob& job) : J(job) {}

    void ProgressText(const std::string& text) override { J.FProgress.SetText(text); }
    bool CancelRequested() override { return J.KillRequested(); }
    void ReaderOpened() override {
        if (J.FStartOrder) J.FOrder = J.FStartOrder(J.FArchive->Reader(), J.FArchive->Names());
    }
    void ReaderClosing() override { J.FOrder.reset(); }

  private:
    TLoadJob& J;
};

TLoadJob::TLoadJob(std::string path, ECodePage page, TOrderStarter startOrder, QObject* parent)
    : TJob(parent), FPath(std::move(path)), FStartOrder(std::move(startOrder)),
      FArchive(std::make_unique<TArchive>()) {
    FArchive->SetCodePage(page);
    // What the load says of itself until the archive tells more.
    FProgress.SetText("Loading archive...");
}

TLoadJob::~TLoadJob() {
    // The worker must be done with the archive before it goes; the base
    // class would wait only after the members are gone.
    Kill();
    WaitForWorker();
}

void TLoadJob::Work() {
    TObserver observer(*this);
    FLoaded = FArchive->Load(FPath, observer);
}

bool TLoadJob::Loaded() const {
    return FLoaded && !Failed();
}

std::unique_ptr<TArchive> TLoadJob::TakeArchive() {
    return std::move(FArchive);
}

std::unique_ptr<TNameOrderComputation> TLoadJob::TakeNameOrder() {
    return std::move(FOrder);
}
