/*
 * Handles the command line and the check for a display before the window system starts, turning a
 * display that cannot be opened into one line on standard error. HandleCommandLine parses with
 * QCommandLineParser, prints help or version and returns 0, returns 2 for unknown input when asked
 * to report it, and otherwise may store --fast and returns nothing. DisplayGuard installs a
 * message handler for as long as it lives, and Missing checks the environment before Qt is asked
 * to open anything.
 */
#include "qt/Startup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

#include "qt/Remembered.h"
#include "resources/StringTable.h"

namespace {
const char kNoDisplay[] =
    "zl-config: no display to show the program on (DISPLAY is not set and there is no Wayland "
    "session); start it in a desktop session\n";

QString Version() {
    // Sixteen chars; the string's bytes are read as Latin-1, one character each.
    char version[16];
    LoadString(112, version, sizeof version);
    return QString::fromLatin1(version);
}

// While the application is created: Qt's complaints of a display that cannot be
// opened become our one line and exit code 1, not its several lines and an abort.
void QuietStartup(QtMsgType type, const QMessageLogContext&, const QString&) {
    // Non-fatal messages are dropped without a word while this handler is installed; only a fatal
    // one ends the program.
    if (type != QtFatalMsg) return;
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "zl-config: cannot open the display %s (is it running, and may you use it?)\n",
                 display ? display : "of this session");
    // _Exit ends at once, skipping the abort Qt would raise after a fatal message as well as exit
    // handlers.
    std::_Exit(1);
}
}  // namespace

std::optional<int> HandleCommandLine(const QStringList& arguments, bool reportUnknown) {
    QCoreApplication::setApplicationVersion(Version());
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Configuration program for the ZL-500-40K LED flash controller."));
    QCommandLineOption help = parser.addHelpOption();
    QCommandLineOption version = parser.addVersionOption();
    QCommandLineOption fast(QStringLiteral("fast"),
                            QStringLiteral("Pace the dialogue with the controller by its prompt, not by fixed "
                                           "pauses: the same lines, about ten times faster; back to the pauses, "
                                           "said once in the status bar, on anything it cannot judge. Remembered, "
                                           "as Controller > Fast dialogue, which turns it off again."));
    parser.addOption(fast);
    bool parsed = parser.parse(arguments);
    // --help-all is checked by name because it is not the option held in `help`.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        QString text = parser.helpText();
        // The placeholder in the help text is replaced by the command's name.
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("zl-config"));
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("zl-config %s\n", qPrintable(Version()));
        return 0;
    }
    // A parse error prints the parser's message; a clean parse with positional arguments names the
    // first, e.g. `zl-config foo` prints "unexpected argument 'foo'" and returns 2.
    if (reportUnknown && (!parsed || !parser.positionalArguments().isEmpty())) {
        QString error = parsed ? QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first())
                               : parser.errorText();
        std::fprintf(stderr, "zl-config: %s (see zl-config --help)\n", qPrintable(error));
        return 2;
    }
    // Chosen once, remembered as the menu's Fast dialogue item is.
    if (reportUnknown && parser.isSet(fast)) SettingsMemory().Remember(RememberedItem::FastDialogue, u"1");
    return std::nullopt;
}

QStringList Arguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

DisplayGuard::DisplayGuard() { qInstallMessageHandler(QuietStartup); }

DisplayGuard::~DisplayGuard() { qInstallMessageHandler(nullptr); }

std::optional<int> DisplayGuard::Missing() const {
    // Any of these variables being set counts as a display even if it cannot be opened; that case
    // reaches QuietStartup instead.
    if (std::getenv("QT_QPA_PLATFORM") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) {
        return std::nullopt;
    }
    std::fputs(kNoDisplay, stderr);
    return 1;
}
