#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim/SimController.h"

namespace glintra::sim {

inline constexpr Ipv4 kLimitedBroadcast{255, 255, 255, 255};

// One datagram as it arrived: who sent it and to which address.
struct Incoming {
    std::span<const uint8_t> bytes;
    Ipv4 sender{};
    uint16_t senderPort = 0;
    Ipv4 destination{};
};

// One datagram to send from a controller's address.
struct Outbound {
    Ipv4 from{};
    Ipv4 to{};
    uint16_t port = 0;
    std::vector<uint8_t> bytes;
};

// What handling a datagram or a transfer did.
struct Effects {
    std::vector<Outbound> send;
    bool changed = false;                     // the state file is out of date
    std::vector<std::size_t> intoBootloader;  // now listen for a firmware transfer
    std::vector<std::size_t> outOfBootloader;
};

// The controllers of one fleet and what each does with a datagram: who it is addressed to
// (a controller's own address, the limited broadcast, or a subnet's broadcast), which of them
// take it, and what they send back. No sockets: the caller delivers datagrams and sends the
// replies.
class Fleet {
  public:
    using Log = std::function<void(const std::string&)>;

    explicit Fleet(std::vector<SimController> controllers, Log log = {});

    Effects handle(const Incoming& datagram);

    // A TCP stream to a controller in its bootloader has ended: the 21-byte announcement line
    // followed by the file. `cutOff` when the simulator ended it on purpose midway;
    // `fileSeconds` how long the file took from its first byte.
    Effects finishTransfer(std::size_t index, std::span<const uint8_t> stream, bool cutOff,
                           double fileSeconds = 0);

    // Which controllers had their power switched by setSwitchedOff.
    struct PowerChange {
        std::vector<std::size_t> off;
        std::vector<std::size_t> on;
    };

    // Switches off exactly the controllers whose current address is listed, and on again
    // every other one. A switched-off controller ignores every datagram (as if it were not on
    // the network) and sends no diagnostics.
    PowerChange setSwitchedOff(std::span<const Ipv4> addresses);

    // Three diagnostic messages (error, warning, information) from every controller, numbered
    // `round`, to the last poller, or broadcast when nobody has polled yet.
    std::vector<Outbound> diagnostics(unsigned round) const;

    const std::vector<SimController>& controllers() const { return controllers_; }
    uint64_t ignoredDatagrams() const { return ignored_; }

  private:
    std::vector<std::size_t> addressedTo(const Ipv4& destination) const;
    bool handleFor(std::size_t index, uint16_t opcode, const Incoming& in, bool unicast,
                   Effects& effects);
    void reindex();
    void log(const std::string& line) const;

    std::vector<SimController> controllers_;
    std::unordered_map<uint32_t, std::vector<std::size_t>> byAddress_;
    Log log_;
    uint64_t ignored_ = 0;
    std::optional<std::pair<Ipv4, uint16_t>> lastPoller_;
};

// The 21 bytes a firmware transfer starts with.
inline constexpr std::string_view kFirmwareLine = "Firmware Glintra 16\r\n";

std::string addressOf(const Ipv4& ip);

}  // namespace glintra::sim
