#include "app/ProgramIcon.h"

#include <QApplication>
#include <QIcon>

// Resources of a static library are registered by hand, outside any namespace.
static void loadEmbeddedIcon() {
    Q_INIT_RESOURCE(images);
}

namespace glintra {

void setProgramIcon() {
    loadEmbeddedIcon();
    // Given with its size, the picture is decoded only when a window manager asks for it, not
    // at start-up.
    QIcon embedded;
    embedded.addFile(QStringLiteral(":/images/AppIcon.png"), QSize(256, 256));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("org.glintra.GlintraConfig"), embedded));
}

}  // namespace glintra
