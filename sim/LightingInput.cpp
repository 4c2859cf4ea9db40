#include "sim/LightingInput.h"

#include <QSocketNotifier>
#include <iostream>

namespace glintra::sim {

namespace {

// Datagrams read before the event loop gets its turn again.
constexpr int kBatch = 256;
// How often silent sources are looked for (E1.31's timeout is 2.5 s).
constexpr int kExpiryCheckMs = 100;

uint32_t key(const Ipv4& ip) {
    return static_cast<uint32_t>(ip[0]) << 24 | ip[1] << 16 | ip[2] << 8 | ip[3];
}

}  // namespace

LightingInput::LightingInput(const Fleet& fleet, Log log, std::function<void()> changed,
                             QObject* parent)
    : QObject(parent),
      fleet_(fleet),
      log_(std::move(log)),
      changed_(std::move(changed)),
      receiver_(fleet, log_) {}

LightingInput::~LightingInput() = default;

bool LightingInput::start(QString& error) {
    std::string reason;
    if (!artNet_.open(kArtNetPort, reason)) {
        error = QString::fromStdString(reason);
        return false;
    }
    auto* notifier = new QSocketNotifier(artNet_.descriptor(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { read(artNet_, false); });
    if (!addSacnSocket(reason)) {
        error = QString::fromStdString(reason);
        return false;
    }
    clock_.start();
    joinGroups();
    expiry_.setInterval(kExpiryCheckMs);
    connect(&expiry_, &QTimer::timeout, this, &LightingInput::expire);
    expiry_.start();
    return true;
}

bool LightingInput::addSacnSocket(std::string& error) {
    auto socket = std::make_unique<UdpEndpoint>();
    if (!socket->open(kSacnPort, error)) return false;
    UdpEndpoint* raw = socket.get();
    auto* notifier = new QSocketNotifier(raw->descriptor(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, raw] { read(*raw, true); });
    sacn_.push_back(std::move(socket));
    return true;
}

void LightingInput::refresh() {
    receiver_.refresh();
    joinGroups();
}

// Joins each listened universe's group on the interface of every controller listening to it
// (the same link is joined once; the kernel answers "already a member" for the others).
void LightingInput::joinGroups() {
    const auto& fleet = fleet_.controllers();
    const auto& lighting = receiver_.controllers();
    for (std::size_t c = 0; c < lighting.size() && c < fleet.size(); ++c) {
        if (lighting[c].input.protocol != kLightingSacn) continue;
        const Ipv4 address = fleet[c].rec.CurrentIP;
        for (const auto& [universe, sources] : lighting[c].universes) {
            const Ipv4 group = sacnGroupOf(universe);
            if (!joined_.insert({key(group), key(address)}).second) continue;
            std::string error;
            bool full = false;
            if (sacn_.back()->join(group, address, full, error)) continue;
            // This socket holds all the groups it may: the next one takes this group.
            if (full && addSacnSocket(error) && sacn_.back()->join(group, address, full, error))
                continue;
            std::cerr << "glintra-sim: cannot join " << addressOf(group) << " on "
                      << addressOf(address) << ": " << error << std::endl;
        }
    }
}

void LightingInput::read(UdpEndpoint& socket, bool sacn) {
    UdpEndpoint::Received datagram;
    std::string error;
    bool changed = false;
    for (int handled = 0; handled < kBatch; ++handled) {
        const auto result = socket.receive(datagram, error);
        if (result == UdpEndpoint::Result::Empty) break;
        if (result == UdpEndpoint::Result::Failed) continue;
        const Incoming in{datagram.bytes, datagram.sender, datagram.senderPort,
                          datagram.destination};
        const int64_t now = clock_.elapsed();
        changed |= sacn ? receiver_.takeSacn(in, now) : receiver_.takeArtNet(in, now);
    }
    // A full batch leaves the rest for the notifier's next round.
    if (changed) changed_();
}

void LightingInput::expire() {
    if (receiver_.expire(clock_.elapsed())) changed_();
}

}  // namespace glintra::sim
