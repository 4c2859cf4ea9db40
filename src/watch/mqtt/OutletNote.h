#pragma once

// One line on standard error about an outlet's trouble, as the service writes its own.

#include <QString>
#include <QTextStream>

namespace glintra::watch {

inline void outletNote(const QString& line) {
    QTextStream err(stderr);
    err << "glintra: watch: " << line << Qt::endl;
}

}  // namespace glintra::watch
