/*
 * Implements the bare protocol client that the end-to-end tests drive. It has a UDP socket bound
 * to the protocol port, TCP connect and write helpers for firmware streams, and readers of the
 * simulator's fleet and state JSON files, which are named by environment variables. It also builds
 * messages, expected reply sizes and field offsets. A test typically sends a datagram, waits with
 * receiveFrom for the matching reply, then reads the state file, which waitForState re-reads until
 * a condition holds. Errors from socket, bind, sendto and recvfrom, a missing variable or an
 * unreadable file throw std::runtime_error, so a test fails with readable text.
 */
#include "SimClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QJsonDocument>
#include <QThread>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "protocol/ByteWriter.h"
#include "protocol/Header.h"

namespace e2e {

namespace {

sockaddr_in socketAddress(const std::string& ip, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    // inet_pton returns 1 only for a dotted IPv4 address, so host names and empty strings are
    // rejected here.
    if (inet_pton(AF_INET, ip.c_str(), &a.sin_addr) != 1)
        throw std::runtime_error("not an address: " + ip);
    return a;
}

[[noreturn]] void fail(const std::string& what) {
    // Appends errno's text, so it must be called straight after the failing system call, before
    // anything else can change errno.
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

QJsonObject readJson(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path);
    // If the file holds invalid JSON, Qt yields an empty object, so lookups on it come back empty
    // rather than throwing.
    return QJsonDocument::fromJson(file.readAll()).object();
}

}  // namespace

UdpClient::UdpClient(const std::string& bindAddress, int receiveBuffer) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd_ < 0) fail("socket");
    const int on = 1;
    setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // SO_RCVBUFFORCE ignores the system's maximum but needs CAP_NET_ADMIN on Linux. When it fails,
    // plain SO_RCVBUF is tried, which the kernel may cap. The default 4 << 20 (4 MiB) leaves room
    // for a burst of replies to one broadcast, such as a thousand controllers answering at once.
    if (setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &receiveBuffer, sizeof receiveBuffer) != 0)
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const auto a = socketAddress(bindAddress, glintra::kPort);
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
        fail("bind " + bindAddress + ":49150");
}

// Copying is deleted, so each descriptor is closed exactly once; closing it also frees the port so
// the next test's client can bind the same address.
UdpClient::~UdpClient() {
    close(fd_);
}

void UdpClient::send(const Bytes& bytes, const std::string& to) {
    const auto a = socketAddress(to, glintra::kPort);
    if (sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&a),
               sizeof a) < 0)
        fail("send to " + to);
}

std::optional<Datagram> UdpClient::receive(std::chrono::milliseconds patience) {
    pollfd p{fd_, POLLIN, 0};
    // A timeout (0) and a poll error (-1) both read as "nothing arrived".
    if (poll(&p, 1, static_cast<int>(patience.count())) <= 0) return std::nullopt;
    Datagram d;
    // 65536 bytes holds any UDP payload, so recvfrom never truncates; the buffer is then shrunk to
    // the received length.
    d.bytes.resize(65536);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const auto n = recvfrom(fd_, d.bytes.data(), d.bytes.size(), 0,
                            reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) fail("recvfrom");
    d.bytes.resize(static_cast<std::size_t>(n));
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    d.from = text;
    return d;
}

std::optional<Datagram> UdpClient::receiveFrom(const std::string& from, uint16_t opcode) {
    // The deadline covers the whole search, not each datagram, so a steady stream of unwanted
    // datagrams still ends after kPatience.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The 1 ms floor keeps the last wait from becoming a zero-timeout poll, which would return
        // at once even if a reply is moments away.
        auto d = receive(std::max(left, std::chrono::milliseconds(1)));
        // A silent socket ends the search at once; only datagrams that do arrive are checked and
        // dropped.
        if (!d) return std::nullopt;
        if ((from.empty() || d->from == from) && d->opcode() == opcode) return d;
    }
    return std::nullopt;
}

std::string env(const char* name) {
    const char* value = std::getenv(name);
    // The harness supplies these variables; the message says how to run the test when one is
    // missing.
    if (!value) throw std::runtime_error(std::string(name) + " is not set: run through netns-run");
    return value;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;) result.push_back(word);
    return result;
}

QJsonArray fleet(const char* variable) {
    return readJson(env(variable))["controllers"].toArray();
}

QJsonObject controllerAt(const std::string& ip) {
    for (const auto& c : fleet()) {
        if (c.toObject()["ip"].toString().toStdString() == ip) return c.toObject();
    }
    throw std::runtime_error("no controller at " + ip + " in the fleet");
}

QJsonObject readState(const char* variable) {
    return readJson(env(variable));
}

QJsonObject stateOf(const std::string& ip) {
    for (const auto& c : readState()["controllers"].toArray()) {
        if (c.toObject()["ip"].toString().toStdString() == ip) return c.toObject();
    }
    // An empty object when no controller has this address, for example after a controller moved to
    // another one; lookups on it then read as missing values.
    return {};
}

QJsonObject waitForState(const std::string& ip,
                         const std::function<bool(const QJsonObject&)>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    QJsonObject state = stateOf(ip);
    // ready is tested before the first sleep, so a state that already matches returns without
    // delay; otherwise the file is re-read every 20 ms until kPatience passes.
    while (!ready(state) && std::chrono::steady_clock::now() < deadline) {
        QThread::msleep(20);
        state = stateOf(ip);
    }
    return state;
}

Bytes header(uint16_t opcode, uint8_t version) {
    glintra::ByteWriter out;
    glintra::writeHeader(out, opcode, version);
    return out.take();
}

Bytes pollRequest() {
    return header(glintra::Opcode::PollRequest, 8);
}

std::array<uint8_t, 6> macOf(const QJsonObject& controller) {
    std::array<uint8_t, 6> mac{};
    const auto parts = controller["mac"].toString().split(':');
    // Missing parts stay 0 and a part that is not hex parses as 0, so a malformed "mac" yields a
    // MAC that matches no controller.
    for (int i = 0; i < 6 && i < parts.size(); ++i)
        mac[i] = static_cast<uint8_t>(parts[i].toUInt(nullptr, 16));
    return mac;
}

std::array<uint8_t, 4> ipv4Of(const QString& dotted) {
    std::array<uint8_t, 4> ip{};
    const auto parts = dotted.split('.');
    for (int i = 0; i < 4 && i < parts.size(); ++i) ip[i] = static_cast<uint8_t>(parts[i].toUInt());
    return ip;
}

std::size_t expectedReplyLength(const QJsonObject& c) {
    const int v = c["QuorvaneProtVer"].toInt();
    // For versions up to 4 the fleet entry states the length outright. Later versions add the
    // model-name length L and the firmware length F; F is a fixed 20 in version 5.
    if (v <= 4) return static_cast<std::size_t>(c["ReplyLength"].toInt());
    const std::size_t L = c["ModelName"].toString().size();
    const std::size_t F = v == 5 ? 20 : c["Firmware"].toString().size();
    if (c["Firmware"].toString().startsWith("Bootloader")) return (v == 5 ? 72 : 74) + L + F;
    const std::size_t N = c["NumStrings"].toInt(), D = c["DMXOutputs"].toInt();
    const std::size_t K = c["DriverNames"].toArray().size(), M = c["DriverNameLength"].toInt();
    const std::size_t B = c["NumBanks"].toInt();
    const std::size_t base = v == 5 ? 102 : v == 6 ? 109 : v == 7 ? 110 : 113;
    // Each string adds 14 bytes, each DMX output 3, each driver 3 plus its name length, and each
    // bank 2. Example: for v = 7, L = 10, F = 6, N = 32, D = 2, K = 0 and B = 2, the length is 110
    // + 10 + 6 + 448 + 6 + 0 + 4 = 584.
    return base + L + F + 14 * N + 3 * D + 3 * K + K * M + 2 * B;
}

std::size_t addressOffset(const QJsonObject& c) {
    const int v = c["QuorvaneProtVer"].toInt();
    if (v <= 4) return 32;
    const std::size_t L = c["ModelName"].toString().size();
    // Version 5 sums to 44 + L, because its firmware field is a fixed 20 bytes; from version 6 the
    // offset is 26 + L + F.
    if (v == 5) return 12 + 6 + 1 + L + 1 + 3 + 20 + 1;
    return 12 + 1 + 6 + 1 + L + 1 + 3 + 1 + c["Firmware"].toString().size() + 1;
}

std::string hex(const Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        // Lowercase pairs, matching the hex strings the state file records for received messages,
        // which the tests compare with these.
        text += digits[b >> 4];
        text += digits[b & 0xF];
    }
    return text;
}

std::string addressIn(const Bytes& bytes, std::size_t offset) {
    // "(short)" lets a comparison with an expected address fail with readable text instead of
    // reading past the end.
    if (offset + 4 > bytes.size()) return "(short)";
    return std::to_string(bytes[offset]) + "." + std::to_string(bytes[offset + 1]) + "." +
           std::to_string(bytes[offset + 2]) + "." + std::to_string(bytes[offset + 3]);
}

int connectTcp(const std::string& ip) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) fail("socket");
    const auto a = socketAddress(ip, glintra::kPort);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        // A refused connection is an expected result (a controller outside its bootloader), so it
        // returns -1 instead of throwing; the descriptor is closed first.
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a reset connection into an error return instead of a
        // SIGPIPE that would kill the test binary.
        const auto n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string intelHexFile(int dataRecords) {
    static const char* digits = "0123456789ABCDEF";
    auto record = [](uint8_t type, uint16_t address, const Bytes& data) {
        Bytes bytes{static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                    static_cast<uint8_t>(address), type};
        bytes.insert(bytes.end(), data.begin(), data.end());
        uint8_t sum = 0;
        for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
        // The checksum is the two's complement of the byte sum, so all bytes of a record sum to 0
        // mod 256. Example: the end-of-file record 00 00 00 01 sums to 1 and gets FF, giving
        // ":00000001FF".
        bytes.push_back(static_cast<uint8_t>(-sum));
        std::string line = ":";
        for (uint8_t b : bytes) {
            line += digits[b >> 4];
            line += digits[b & 0xF];
        }
        return line + "\r\n";
    };
    // Record type 04 sets the upper 16 address bits to 0x0800 for the data records that follow.
    std::string file = record(0x04, 0, {0x08, 0x00});
    for (int i = 0; i < dataRecords; ++i) {
        Bytes data(16);
        for (int j = 0; j < 16; ++j)
            data[static_cast<std::size_t>(j)] = static_cast<uint8_t>(i * 16 + j);
        // Each record's address is i × 16, which wraps through the uint16_t cast once i reaches
        // 4096.
        file += record(0x00, static_cast<uint16_t>(i * 16), data);
    }
    return file + record(0x01, 0, {});
}

}  // namespace e2e
