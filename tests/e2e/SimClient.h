#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A bare client of the controllers' protocol for the end-to-end tests: POSIX sockets, the
// harness's environment, and the simulator's fleet and state files.
namespace e2e {

using Bytes = std::vector<uint8_t>;

// Long enough for a slow machine to answer; only a hang runs into it.
inline constexpr std::chrono::milliseconds kPatience{10000};

struct Datagram {
    Bytes bytes;
    std::string from;
    uint16_t opcode() const { return bytes.size() >= 11 ? (bytes[9] << 8 | bytes[10]) : 0xFFFF; }
};

// A UDP socket on port 49150 of one of the client's addresses, as the program binds it.
class UdpClient {
  public:
    explicit UdpClient(const std::string& bindAddress, int receiveBuffer = 4 << 20);
    ~UdpClient();
    UdpClient(const UdpClient&) = delete;
    UdpClient& operator=(const UdpClient&) = delete;

    void send(const Bytes& bytes, const std::string& to);
    // The next datagram, or nothing after `patience`.
    std::optional<Datagram> receive(std::chrono::milliseconds patience = kPatience);
    // The next datagram with this opcode from this address (any address when empty); others
    // that arrive meanwhile are dropped.
    std::optional<Datagram> receiveFrom(const std::string& from, uint16_t opcode);

  private:
    int fd_ = -1;
};

std::string env(const char* name);
std::vector<std::string> words(const std::string& text);

// The fleet the simulator plays ($GLINTRA_SIM_FLEET) and its state file ($GLINTRA_SIM_STATE).
QJsonArray fleet(const char* variable = "GLINTRA_SIM_FLEET");
QJsonObject controllerAt(const std::string& ip);
QJsonObject readState(const char* variable = "GLINTRA_SIM_STATE");
QJsonObject stateOf(const std::string& ip);
// Waits until the state file shows what `ready` looks for; the last state read either way.
QJsonObject waitForState(const std::string& ip,
                         const std::function<bool(const QJsonObject&)>& ready);

// Messages as the program sends them, written from their layouts.
Bytes pollRequest();
Bytes header(uint16_t opcode, uint8_t version);
std::array<uint8_t, 6> macOf(const QJsonObject& controller);
std::array<uint8_t, 4> ipv4Of(const QString& dotted);

// The length a poll reply of this fleet entry must have.
std::size_t expectedReplyLength(const QJsonObject& controller);
// Where a poll reply holds the controller's current address.
std::size_t addressOffset(const QJsonObject& controller);

std::string hex(const Bytes& bytes);
std::string addressIn(const Bytes& bytes, std::size_t offset);

// Opens a TCP connection to port 49150; -1 when it is refused.
int connectTcp(const std::string& ip);
// Writes everything it can; false when the peer reset the connection.
bool writeAll(int fd, const Bytes& bytes);

// A valid Intel HEX file with `dataRecords` records of 16 bytes.
std::string intelHexFile(int dataRecords);

}  // namespace e2e
