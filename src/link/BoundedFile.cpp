#include "link/BoundedFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glintra {

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a path that is not a regular file holds, in the words of the refusal.
QString notAFile(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(mode)) return QStringLiteral("it is a pipe (FIFO), not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("it is a device, not a file");
    if (S_ISSOCK(mode)) return QStringLiteral("it is a socket, not a file");
    return QStringLiteral("it is not a regular file");
}

// Closes the descriptor however the read ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

BoundedRead refused(QString reason) {
    return {BoundedRead::Status::Refused, {}, std::move(reason)};
}

}  // namespace

BoundedRead readBoundedFile(const QString& path, qint64 maxBytes) {
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer.
    Descriptor file{::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        const int error = errno;
        if (error == ENOENT) return {BoundedRead::Status::Missing, {}, systemError(error)};
        return refused(systemError(error));
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return refused(systemError(errno));
    if (!S_ISREG(info.st_mode)) return refused(notAFile(info.st_mode));
    if (info.st_size > maxBytes) {
        return refused(QStringLiteral("it is larger than %1 bytes").arg(maxBytes));
    }

    // The size said is not trusted: a file may grow while it is read, or report 0 as files
    // under /proc do. One byte past the bound is read to tell "exactly the bound" from "more".
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(std::min<qint64>(info.st_size, maxBytes) + 1));
    qint64 filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes) {
                return refused(QStringLiteral("it is larger than %1 bytes").arg(maxBytes));
            }
            bytes.resize(static_cast<qsizetype>(
                std::min<qint64>(maxBytes + 1, std::max<qint64>(filled * 2, 4096))));
        }
        const ssize_t got = ::read(file.fd, bytes.data() + filled,
                                   static_cast<std::size_t>(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR) continue;
            return refused(systemError(errno));
        }
        if (got == 0) break;
        filled += got;
    }
    bytes.resize(static_cast<qsizetype>(filled));
    return {BoundedRead::Status::Read, std::move(bytes), {}};
}

}  // namespace glintra
