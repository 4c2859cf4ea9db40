#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace bench {

// A benchmark's window runs offscreen, and what it remembers of the controllers goes to the
// run's scratch directory (netns-run's GLINTRA_WORK_DIR), never to the user's own settings.
inline void runOffscreenWithScratchSettings() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (const QByteArray work = qgetenv("GLINTRA_WORK_DIR"); !work.isEmpty()) {
        qputenv("XDG_CONFIG_HOME", work + "/config");
        qputenv("XDG_DATA_HOME", work + "/data");
        qputenv("XDG_CACHE_HOME", work + "/cache");
    }
}

}  // namespace bench
