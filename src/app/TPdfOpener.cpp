#include "app/TPdfOpener.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include "ui/MessageBoxes.h"

// The guide lives in a static library: make sure the linker keeps it.
static void loadEmbeddedGuide() {
    Q_INIT_RESOURCE(guide);
}

namespace glintra {

namespace {

const QString kFileName = QStringLiteral("Glintra Configuration Guide.pdf");
const QString kNoViewer = QStringLiteral("A pdf application such as Adobe Reader is required.");

// Makes `path` a folder that only this user may enter. False when it cannot be made so: it
// is not a real folder (a link, a file) or belongs to someone else.
bool makePrivateFolder(const QString& path) {
    if (!QDir().mkpath(path)) return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0) return false;
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) return false;
    if ((status.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) return false;
    return true;
}

bool isPlainFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

enum class Written { Replaced, KeptExisting, Failed };

// Replaces the file at `path` with `bytes` in one step: a viewer showing the old file keeps it,
// and nobody ever sees half a guide. When the file cannot be replaced (a viewer or the user made
// it read-only) the one that is there is used.
Written writeAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    // The program never makes links: whatever put one here, write the file itself instead of
    // writing through the link to wherever it points.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path)) {
        *error = QStringLiteral("cannot remove the link %1").arg(path);
        return Written::Failed;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
        return Written::Replaced;
    }
    *error = file.errorString();
    file.cancelWriting();
    return isPlainFile(path) ? Written::KeptExisting : Written::Failed;
}

}  // namespace

QString TPdfOpener::guideFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // Without a home folder there is no folder of this user: never fall back to "/guide".
    return data.isEmpty() ? QString() : data + QStringLiteral("/guide");
}

QString TPdfOpener::guidePath() {
    return guideFolder() + u'/' + kFileName;
}

void TPdfOpener::Open(QWidget* parent) const {
    loadEmbeddedGuide();
    const QString path = guidePath();

    QString error;
    QFile document(QStringLiteral(":/") + DocName);
    if (!document.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the program holds no document named \"%1\"").arg(DocName);
    } else if (guideFolder().isEmpty()) {
        error = QStringLiteral("this user has no folder for application data");
    } else if (!makePrivateFolder(guideFolder())) {
        error = QStringLiteral("%1 is not a folder of this user only").arg(guideFolder());
    } else if (writeAtomically(path, document.readAll(), &error) != Written::Failed) {
        error.clear();
    }
    if (!error.isEmpty()) {
        MessageBoxes::show(parent, MessageKind::Error,
                           QStringLiteral("The guide could not be written: %1.").arg(error));
        return;
    }

    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        MessageBoxes::show(parent, MessageKind::Plain, kNoViewer);
    }
}

}  // namespace glintra
