#include "link/map/SvgOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>

namespace glintra::map {

namespace {

using Open = QPaintDevice* (*)(QIODevice*, int, int, const QString*);
using Close = void (*)(QPaintDevice*);

struct Module {
    Open open = nullptr;
    Close close = nullptr;
    QString error;
};

// Beside the program (a build folder), then in the package's private plugin folder beside the
// program's own folder (/usr/lib/glintra-config/plugins for /usr/bin). Only these two: the
// module is code the program runs.
QStringList moduleFolders() {
    if (!QCoreApplication::instance()) return {};
    const QString programs = QCoreApplication::applicationDirPath();
    return {programs, QDir(programs).filePath(QStringLiteral("../lib/glintra-config/plugins"))};
}

Module loadModule() {
    Module module;
    QStringList failures;
    for (const QString& folder : moduleFolders()) {
        QLibrary library(QDir(folder).filePath(QStringLiteral("glintra_map_svg")));
        if (!library.load()) {
            failures << library.errorString();
            continue;
        }
        module.open = reinterpret_cast<Open>(library.resolve("glintra_svg_open"));
        module.close = reinterpret_cast<Close>(library.resolve("glintra_svg_close"));
        if (module.open && module.close) return module;
        failures << library.errorString();
        module = {};
    }
    module.error = failures.isEmpty()
                       ? QStringLiteral("SVG output is not available")
                       : QStringLiteral("SVG output is not available (%1)")
                             .arg(failures.join(QStringLiteral("; ")));
    return module;
}

// Loaded once and kept: the devices it makes are deleted by its own code.
const Module& module() {
    static const Module loaded = loadModule();
    return loaded;
}

}  // namespace

SvgOutput::SvgOutput(QIODevice* out, QSize size, const QString& title) {
    const Module& svg = module();
    if (!svg.open) {
        error_ = svg.error;
        return;
    }
    device_ = svg.open(out, size.width(), size.height(), &title);
    close_ = svg.close;
}

SvgOutput::~SvgOutput() {
    if (device_) close_(device_);
}

}  // namespace glintra::map
