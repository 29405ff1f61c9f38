// Previews of a 4 MiB PNG, a 2048x2048 DXT5 texture and 1 MiB of text: the
// load on the worker alone (LoadPreview), the whole way from ShowEntry until
// the pane shows the result, and the worst lateness of a 5 ms timer on the
// window's thread while the pane loads one preview after another.
#include "core/formats/DdsDecoder.h"
#include "gui/preview/PreviewLoad.h"
#include "gui/preview/PreviewPane.h"
#include "testing/DdsBuilder.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

enum TSample { kPng = 0, kDds = 1, kText = 2 };

std::string NoisePng(std::mt19937& random) {
    // Noise does not compress: 3 bytes a pixel come to about 4 MiB.
    QImage image(1182, 1182, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (qsizetype x = 0; x < image.bytesPerLine(); ++x)
            line[x] = static_cast<uchar>(random());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::string Dxt5Texture(std::mt19937& random) {
    ddstest::DdsDesc desc;
    desc.Width = 2048;
    desc.Height = 2048;
    desc.FourCc = "DXT5";
    desc.Data.resize(std::size_t{512} * 512 * 16);
    for (char& c : desc.Data)
        c = static_cast<char>(random());
    return ddstest::BuildDds(desc);
}

std::string Text() {
    std::string text;
    for (int line = 0; text.size() < (1u << 20); ++line)
        text += "Line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog\r\n";
    text.resize(1u << 20);
    return text;
}

// The sample archive, written once for every benchmark.
struct TSamples {
    rcftest::TempDir Dir;
    std::string Path = Dir.File("preview-bench.rcf");
    TRcfReader Reader;

    TSamples() {
        std::mt19937 random(20261216);
        rcftest::WriteBytes(Path, rcftest::BuildSimple({{"noise.png", NoisePng(random)},
                                                        {"texture.dds", Dxt5Texture(random)},
                                                        {"text.txt", Text()}}));
        Reader.Open(Path);
    }
    TPreviewRequest Request(std::int64_t sample) const {
        TPreviewRequest request;
        request.ArchivePath = Path;
        request.Entry = Reader.Entry(static_cast<std::int32_t>(sample));
        return request;
    }
};

const TSamples& Samples() {
    static const TSamples samples;
    return samples;
}

void CheckShown(benchmark::State& state, const TPreviewResult& result) {
    if (result.Kind == TPreviewResult::TKind::Message) state.SkipWithError(result.Body.toStdString().c_str());
}

void BM_LoadPreview(benchmark::State& state) {
    const TPreviewRequest request = Samples().Request(state.range(0));
    state.counters["entry_bytes"] = request.Entry.Size;
    for (auto _ : state) {
        const TPreviewResult result = LoadPreview(request);
        CheckShown(state, result);
        benchmark::DoNotOptimize(result.Image.constBits());
    }
}
BENCHMARK(BM_LoadPreview)->Arg(kPng)->Arg(kDds)->Arg(kText)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decoder's share of the texture's preview.
void BM_DecodeDds(benchmark::State& state) {
    std::mt19937 random(7);
    const std::string texture = Dxt5Texture(random);
    for (auto _ : state) {
        const TRgbaImage image = DecodeDds(texture, kPreviewMaxImagePixels);
        benchmark::DoNotOptimize(image.Pixels.data());
    }
}
BENCHMARK(BM_DecodeDds)->Unit(benchmark::kMillisecond);

// The longest single pass of the event loop seen while waiting: how long the
// window's thread was kept from everything else.
qint64 gWorstPassNs = 0;

bool WaitUntilShown(const TPreviewPane& pane) {
    QElapsedTimer waited;
    waited.start();
    while (pane.Loading()) {
        QElapsedTimer pass;
        pass.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        gWorstPassNs = std::max(gWorstPassNs, pass.nsecsElapsed());
        if (waited.elapsed() > 30000) return false;
        QThread::usleep(200);
    }
    return true;
}

void BM_PaneShowEntry(benchmark::State& state) {
    const TPreviewRequest request = Samples().Request(state.range(0));
    TPreviewPane pane;
    pane.resize(400, 600);
    pane.show();
    for (auto _ : state) {
        pane.ShowEntry(request.ArchivePath, request.Entry, TNameCodec::For(ECodePage::Windows1252));
        if (!WaitUntilShown(pane)) state.SkipWithError("no preview within 30 s");
        state.PauseTiming();
        pane.Clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PaneShowEntry)->Arg(kPng)->Arg(kDds)->Arg(kText)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 5 ms timer on the window's thread; the counter is its worst delay
// beyond the interval.
class TLatenessProbe {
  public:
    TLatenessProbe() {
        FTicker.setTimerType(Qt::PreciseTimer);
        FTicker.setInterval(5);
        QObject::connect(&FTicker, &QTimer::timeout, [this] {
            if (FSinceTick.isValid())
                FWorstLateNs = std::max(FWorstLateNs, FSinceTick.nsecsElapsed() - 5'000'000);
            FSinceTick.start();
        });
        FTicker.start();
    }
    double WorstLateMs() const { return static_cast<double>(FWorstLateNs) / 1e6; }

  private:
    QTimer FTicker;
    QElapsedTimer FSinceTick;
    qint64 FWorstLateNs = 0;
};

// One iteration previews all three samples, as one user clicking through them.
void BM_EventLoopLatenessWhilePreviewing(benchmark::State& state) {
    TPreviewPane pane;
    pane.resize(400, 600);
    pane.show();
    TLatenessProbe probe;
    gWorstPassNs = 0;
    for (auto _ : state) {
        for (const std::int64_t sample : {kPng, kDds, kText}) {
            const TPreviewRequest request = Samples().Request(sample);
            pane.ShowEntry(request.ArchivePath, request.Entry, TNameCodec::For(ECodePage::Windows1252));
            if (!WaitUntilShown(pane)) state.SkipWithError("no preview within 30 s");
        }
    }
    state.counters["worst_late_ms"] = probe.WorstLateMs();
    state.counters["worst_pass_ms"] = static_cast<double>(gWorstPassNs) / 1e6;
}
BENCHMARK(BM_EventLoopLatenessWhilePreviewing)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same timer with the loop idle for as long: the machine's own share of
// the lateness.
void BM_EventLoopLatenessIdle(benchmark::State& state) {
    TLatenessProbe probe;
    for (auto _ : state) {
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 250)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    state.counters["worst_late_ms"] = probe.WorstLateMs();
}
BENCHMARK(BM_EventLoopLatenessIdle)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
