#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Commands.h"

namespace {

// Drawing the universe map (a file, or the watch's page) and the port sheets' pages lays out
// text, which needs Qt Gui; they are drawn on the offscreen platform, so glintra never needs a
// display. Every other command stays a console program.
bool drawsPictures(int argc, char* argv[]) {
    std::vector<std::string> words(argv + 1, argv + argc);
    const glintra::cli::ParseResult parsed = glintra::cli::parseArguments(words);
    return parsed.invocation && !parsed.invocation->help &&
           (parsed.invocation->has("--map") || parsed.invocation->has("--pdf") ||
            (parsed.invocation->command && parsed.invocation->command->name == "watch"));
}

}  // namespace

int main(int argc, char* argv[]) {
    std::unique_ptr<QCoreApplication> application;
    if (drawsPictures(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList words = QCoreApplication::arguments();
    words.removeFirst();
    return glintra::cli::run(words, out, err);
}
