#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

void Describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Looks into RCF archives and extracts them, byte for byte."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("ARCHIVE"),
                                 QStringLiteral("RCF archives, or folders of them, to open."),
                                 QStringLiteral("[ARCHIVE|FOLDER...]"));
}

// Whether a window system is named at all: a display in the environment, a
// platform chosen there or on the line. Without one, the QApplication could
// only fail, so what it would take away from the line can be refused here.
bool WindowSystemNamed(const QStringList& arguments) {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(variable)) return true;
    for (const QString& argument : arguments)
        if (argument == QStringLiteral("-platform") || argument == QStringLiteral("--platform") ||
            argument.startsWith(QStringLiteral("-platform=")) ||
            argument.startsWith(QStringLiteral("--platform=")))
            return true;
    return false;
}

std::optional<QStringList> ReadBeforeTheWindowSystem(int& argc, char* argv[]) {
    const QCoreApplication early(argc, argv);
    QCommandLineParser parser;
    Describe(parser);
    // A failed parse prints nothing while its unknown options may be the
    // toolkit's; with no window system to take them, they are refused here.
    if (!parser.parse(QCoreApplication::arguments())) {
        if (!WindowSystemNamed(QCoreApplication::arguments())) parser.process(early);
        return std::nullopt;
    }
    // The toolkit's options are listed by the QApplication alone.
    if (parser.isSet(QStringLiteral("help-all"))) return std::nullopt;
    // Reads the same line again, this time with Qt's own answers to --help and --version.
    parser.process(early);
    return parser.positionalArguments();
}

} // namespace

TCommandLine::TCommandLine(int& argc, char* argv[]) : FArchives(ReadBeforeTheWindowSystem(argc, argv)) {}

QStringList TCommandLine::Archives(const QCoreApplication& application) const {
    if (FArchives) return *FArchives;
    QCommandLineParser parser;
    Describe(parser);
    parser.process(application);
    return parser.positionalArguments();
}
