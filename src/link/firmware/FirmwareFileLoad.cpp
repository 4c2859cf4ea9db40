/*
 * Reads a firmware file through a raw descriptor and checks its content as Intel HEX, returning a
 * verdict together with either the unchanged bytes or a reason for the user. The open never
 * blocks, fstat refuses anything that is not a regular file before any read, and reading stops one
 * byte past kMaxFirmwareFileBytes, whatever size fstat reported.
 */
#include "link/firmware/FirmwareFileLoad.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>
#include <span>

#include "rules/firmware/IntelHexCheck.h"

namespace glintra::firmware {

namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the descriptor when the read is done, however it ends.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

LoadedFirmware cannotRead(QString reason) {
    return {LoadedFirmware::Verdict::CannotRead, {}, std::move(reason)};
}

}  // namespace

LoadedFirmware loadFirmwareFile(const QString& path) {
    // An empty path gets the system's "no such file" text without open being called.
    if (path.isEmpty()) return cannotRead(systemReason(ENOENT));
    // Opened without waiting: a FIFO with no writer would otherwise hold the open forever.
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return cannotRead(systemReason(errno));
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) return cannotRead(systemReason(errno));
    if (!S_ISREG(status.st_mode)) {
        // Directories get the system's own reason; a FIFO, device or socket gets a fixed text and
        // is never read.
        return cannotRead(S_ISDIR(status.st_mode) ? systemReason(EISDIR)
                                                  : QStringLiteral("It is not a regular file."));
    }
    // One byte past the bound is enough to know the file is too large.
    constexpr qsizetype kReadLimit = static_cast<qsizetype>(kMaxFirmwareFileBytes) + 1;
    // The file's reported size plus one, so a file that matches its stat size ends with a
    // zero-byte read and no resize: size 1000 gives 1001 bytes, the first read fills 1000 and the
    // next returns 0. A negative size counts as 0.
    QByteArray bytes(std::min<qsizetype>(kReadLimit, std::max<qsizetype>(status.st_size, 0) + 1),
                     Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() >= kReadLimit) break;
            // A file that grew past its stat size doubles the buffer, capped at the limit. At the
            // limit the loop stops with one byte past the bound.
            bytes.resize(std::min<qsizetype>(kReadLimit, bytes.size() * 2));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + filled,
                                 static_cast<std::size_t>(bytes.size() - filled));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return cannotRead(systemReason(errno));
        if (n == 0) break;
        filled += n;
    }
    // Drops the uninitialized tail that was never filled by a read.
    bytes.truncate(filled);

    const auto fault = checkIntelHex(std::span<const uint8_t>(
        reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    if (fault) {
        return {LoadedFirmware::Verdict::NotIntelHex, {},
                QString::fromStdString(describeHexFault(*fault))};
    }
    return {LoadedFirmware::Verdict::Good, std::move(bytes), {}};
}

}  // namespace glintra::firmware
