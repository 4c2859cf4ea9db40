#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "model/GlintraCtrl.h"

namespace glintra::sim {

// What a hostile or broken host on the controllers' network throws at the program's port.
enum class FloodKind {
    RandomBytes,   // any length, any content
    WrongLength,   // a valid header followed by a payload of any length
    Truncated,     // a valid reply, test announce or diagnostic cut short
    WrongMagic,    // a complete reply whose magic or zero byte is wrong
    ForeignClaim,  // a complete reply or test announce naming an address not its sender's
    Oversized,     // 8193 to 65,507 bytes
    Diagnostic,    // a valid diagnostic message from the flooding host itself
};
inline constexpr std::size_t kFloodKinds = 7;
// A short name of each kind, as glintra-flood prints its counts.
const char* floodKindName(FloodKind kind);

struct FloodOptions {
    uint64_t seed = 1;
    // The flooding host's own address: truncated layouts, wrong magic and diagnostics name
    // it, so that only their damage keeps them out of the list.
    Ipv4 from{};
    // Foreign claims name one of `claimSpan` addresses from `claimBase` (never `from`): some
    // belong to real controllers, others to nobody.
    Ipv4 claimBase{};
    uint32_t claimSpan = 2048;
    // One datagram in this many is oversized.
    uint32_t oversizedEvery = 500;
};

// The largest payload of a UDP datagram over IPv4.
inline constexpr std::size_t kLargestUdpPayload = 65507;

// The nickname and test mode every forged reply and announce carries, so that a listed
// forgery or a record changed by one shows itself.
inline constexpr char16_t kForgedNickname[] = u"Forged";
inline constexpr uint8_t kForgedTestMode = 4;

// A deterministic stream of hostile datagrams: the same options give the same datagrams.
class FloodSource {
  public:
    explicit FloodSource(const FloodOptions& options);

    std::vector<uint8_t> next(FloodKind* kind = nullptr);

    // Every layout a controller sends, complete, as they name `claimed` (poll replies of
    // every version and of the bootloader, legacy replies of the three lengths, test
    // announces, diagnostics). Ends with the lengths below which each is incomplete.
    struct Layout {
        std::vector<uint8_t> bytes;
        std::size_t completeFrom;  // the shortest prefix that is itself a valid datagram
    };
    static std::vector<Layout> layouts(const Ipv4& claimed, const MacAddress& mac);

    // Every prefix of every layout that no receiver may take: what Truncated cycles through.
    std::size_t truncatedCount() const { return truncated_.size(); }

  private:
    std::vector<uint8_t> randomBytes(std::size_t length);
    Ipv4 foreignAddress();
    MacAddress randomMac();
    std::vector<uint8_t> truncated();
    std::vector<uint8_t> wrongLength();
    std::vector<uint8_t> wrongMagic();
    std::vector<uint8_t> foreignClaim();
    std::vector<uint8_t> oversized();
    std::vector<uint8_t> diagnostic();

    FloodOptions options_;
    std::mt19937_64 random_;
    uint64_t produced_ = 0;
    MacAddress ownMac_{};
    // Prefixes of the flooding host's own layouts: (layout, length), visited in turn.
    std::vector<Layout> ownLayouts_;
    std::vector<std::pair<std::size_t, std::size_t>> truncated_;
    std::size_t nextTruncated_ = 0;
    std::size_t nextWrongLength_ = 0;
    uint64_t diagnosticsMade_ = 0;
};

}  // namespace glintra::sim
