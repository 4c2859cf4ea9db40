/*
 * Parses the command line with a QCoreApplication that lives only for this call, before any window
 * exists. Qt's own windowing options are registered but hidden, so they pass parsing without
 * showing in --help. Help, version, parse errors and stray arguments each print a message and
 * return an exit code. Anything else returns nothing, and the caller goes on to build the windows.
 */
#include "app/StartOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "model/Versions.h"

namespace glintra {

namespace {

// Options that Qt's windowing itself reads ("-platform offscreen", "-style fusion"...): known
// here so that they are passed on to the windows instead of rejected, and kept out of --help.
const char* const kQtOptionsWithValue[] = {"platform",        "platformpluginpath",
                                           "platformtheme",   "plugin",
                                           "qwindowgeometry", "geometry",
                                           "qwindowtitle",    "title",
                                           "qwindowicon",     "icon",
                                           "display",         "name",
                                           "style",           "stylesheet",
                                           "session",         "fontengine",
                                           "dialogs",         "qmljsdebugger"};
// Qt's options that take no value; each is registered the same way, without a value name.
const char* const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// A value name makes the parser take the next word as this option's value: "-platform offscreen"
// consumes "offscreen" instead of leaving it as a stray positional argument.
void addHidden(QCommandLineParser& parser, const char* name, bool takesValue) {
    QCommandLineOption option(QString::fromLatin1(name));
    if (takesValue) option.setValueName(QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
}

}  // namespace

std::optional<int> handleStartOptions(int argc, char* argv[]) {
    // A core application reads the arguments without connecting to any display.
    QCoreApplication application(argc, argv);
    // Printed after the application name by the --version branch below.
    QCoreApplication::setApplicationVersion(QString::fromStdString(programVersionText()));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Finds Glintra Ethernet pixel-LED controllers on the local network, configures them, "
        "runs their test patterns and updates their firmware."));
    // Qt's own options are written with one dash and a whole word ("-platform").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    for (const char* name : kQtOptionsWithValue) addHidden(parser, name, true);
    for (const char* name : kQtFlags) addHidden(parser, name, false);

    // An unknown option or a missing value goes to stderr with exit code 2, which the window code
    // never sees.
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n",
                     qPrintable(application.applicationName()), qPrintable(parser.errorText()),
                     qPrintable(application.applicationName()));
        return 2;
    }
    // The help text leaves out every hidden Qt option.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("%s %s\n", qPrintable(application.applicationName()),
                    qPrintable(application.applicationVersion()));
        return 0;
    }
    // The program takes no positional arguments; only the first stray one is named, e.g.
    // "unexpected argument 'foo'", with exit code 2.
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "%s: unexpected argument '%s'\nTry '%s --help'.\n",
                     qPrintable(application.applicationName()),
                     qPrintable(parser.positionalArguments().constFirst()),
                     qPrintable(application.applicationName()));
        return 2;
    }
    // The core application is destroyed on return, leaving the caller free to create the windowed
    // one.
    return std::nullopt;
}

}  // namespace glintra
