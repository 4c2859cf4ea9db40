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
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.glintra.GlintraConfig"),
                                                 QIcon(QStringLiteral(":/images/AppIcon.png"))));
}

}  // namespace glintra
