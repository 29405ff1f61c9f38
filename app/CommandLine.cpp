#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

void Describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Looks into RCF archives and extracts them, byte for byte."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("ARCHIVE"), QStringLiteral("The RCF archive to open."),
                                 QStringLiteral("[ARCHIVE]"));
}

void RefuseMoreThanOne(const QStringList& archives) {
    if (archives.size() <= 1) return;
    std::fputs("vaultscope: only one archive can be opened\n", stderr);
    std::exit(EXIT_FAILURE);
}

std::optional<QStringList> ReadBeforeTheWindowSystem(int& argc, char* argv[]) {
    const QCoreApplication early(argc, argv);
    QCommandLineParser parser;
    Describe(parser);
    // A failed parse prints nothing: its unknown options may be the toolkit's.
    if (!parser.parse(QCoreApplication::arguments())) return std::nullopt;
    // The toolkit's options are listed by the QApplication alone.
    if (parser.isSet(QStringLiteral("help-all"))) return std::nullopt;
    // Reads the same line again, this time with Qt's own answers to --help and --version.
    parser.process(early);
    return parser.positionalArguments();
}

} // namespace

TCommandLine::TCommandLine(int& argc, char* argv[]) : FArchives(ReadBeforeTheWindowSystem(argc, argv)) {
    if (FArchives) RefuseMoreThanOne(*FArchives);
}

QStringList TCommandLine::Archives(const QCoreApplication& application) const {
    if (FArchives) return *FArchives;
    QCommandLineParser parser;
    Describe(parser);
    parser.process(application);
    const QStringList archives = parser.positionalArguments();
    RefuseMoreThanOne(archives);
    return archives;
}
