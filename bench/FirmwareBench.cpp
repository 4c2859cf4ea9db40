// Firmware transfer speed: a 1 MB Intel HEX file sent to a simulated controller's bootloader
// through the program's transfer code, against a plain TCP send of the same bytes to the same
// listener in the same run. The pause before the file is left out of both. Run by
// bench/firmware-1mb on a private virtual network.
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "SimClient.h"
#include "link/firmware/FirmwareTransfer.h"
#include "rules/firmware/FirmwareFile.h"
#include "protocol/CommandMessages.h"
#include "protocol/Header.h"

namespace {

using Clock = std::chrono::steady_clock;

// The default fleet's controller that starts in its bootloader.
const char* const kBootloaderIp = "10.77.0.15";

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Puts the controller back into its bootloader after a completed update, and waits until it
// listens for the next file.
bool backIntoBootloader(e2e::UdpClient& client, int updatesSoFar) {
    const QJsonObject state = e2e::waitForState(kBootloaderIp, [&](const QJsonObject& s) {
        return s["firmwareUpdates"].toInt() == updatesSoFar;
    });
    if (state["firmwareUpdates"].toInt() != updatesSoFar) return false;
    glintra::TGlintraCtrl record;
    record.QuorvaneProtVer = 8;
    record.MAC = e2e::macOf(e2e::controllerAt(kBootloaderIp));
    const auto request = glintra::encodeBootloader(record);
    if (!request) return false;
    client.send(*request, kBootloaderIp);
    const QJsonObject ready = e2e::waitForState(kBootloaderIp, [](const QJsonObject& s) {
        return s["Firmware"].toString() == QStringLiteral("Bootloader");
    });
    return ready["Firmware"].toString() == QStringLiteral("Bootloader");
}

// The same bytes through a blocking socket: connect, write, end the stream, wait for the
// controller's close.
bool plainSend(const e2e::Bytes& stream) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int fd = e2e::connectTcp(kBootloaderIp);
        if (fd < 0) {
            usleep(10000);
            continue;
        }
        bool ok = e2e::writeAll(fd, stream) && ::shutdown(fd, SHUT_WR) == 0;
        char discard[512];
        while (ok) {
            const ssize_t n = ::recv(fd, discard, sizeof discard, 0);
            if (n == 0) break;
            if (n < 0) ok = false;
        }
        ::close(fd);
        return ok;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    // 16-byte records of 44 characters each: about 1 MB.
    const std::string hex = e2e::intelHexFile(23800);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Glintra8_MkII.hex"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(hex.data(), static_cast<qint64>(hex.size())) !=
                static_cast<qint64>(hex.size())) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const std::string wire = std::string(glintra::kFirmwareAnnounceLine) + hex;
    const e2e::Bytes stream(wire.begin(), wire.end());

    e2e::UdpClient client(e2e::env("GLINTRA_CLIENT_ADDR"));
    glintra::TransferLimits limits;
    limits.pauseMs = 0;  // the fixed pause is not what is measured

    std::vector<double> program;
    std::vector<double> plain;
    int updates = 0;
    for (int round = 0; round < rounds; ++round) {
        glintra::FirmwareTransfer transfer(limits);
        auto start = Clock::now();
        const glintra::TransferResult result =
            transfer.run(QHostAddress(QString::fromLatin1(kBootloaderIp)), glintra::kPort, path);
        program.push_back(secondsSince(start));
        if (result != glintra::TransferResult::Sent || !backIntoBootloader(client, ++updates)) {
            std::fprintf(stderr, "round %d: the program's transfer did not go through: %s\n", round,
                         qPrintable(glintra::failureDetail(transfer.failure())));
            return 1;
        }
        start = Clock::now();
        const bool sent = plainSend(stream);
        plain.push_back(secondsSince(start));
        if (!sent || !backIntoBootloader(client, ++updates)) {
            std::fprintf(stderr, "round %d: the plain send did not go through\n", round);
            return 1;
        }
    }

    const double programS = median(program);
    const double plainS = median(plain);
    const double mb = static_cast<double>(stream.size()) / 1e6;
    std::printf("firmware transfer of %.2f MB, %d rounds (medians)\n", mb, rounds);
    std::printf("  plain TCP send:   %8.1f ms  %7.1f MB/s\n", plainS * 1e3, mb / plainS);
    std::printf("  program transfer: %8.1f ms  %7.1f MB/s\n", programS * 1e3, mb / programS);
    std::printf("  ratio (program speed / plain speed): %.2f\n", plainS / programS);
    return 0;
}
