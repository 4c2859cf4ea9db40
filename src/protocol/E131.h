#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Streaming DMX over ACN (sACN, ANSI E1.31-2018): the data packet that carries one universe's
// slots and the universe discovery packet that lists the universes a source sends. Every
// multi-byte field is big-endian; each of the three layers starts with a flags & length word
// whose top nibble is 0x7 and whose low 12 bits count the bytes from that word to the end of
// the datagram.
namespace glintra::e131 {

using Cid = std::array<uint8_t, 16>;

inline constexpr uint16_t kPort = 5568;
inline constexpr uint16_t kFirstUniverse = 1;
inline constexpr uint16_t kLastUniverse = 63999;
// Discovery packets travel on this universe's multicast group, 239.255.250.214.
inline constexpr uint16_t kDiscoveryUniverse = 64214;
inline constexpr uint8_t kMaxPriority = 200;
inline constexpr uint8_t kDefaultPriority = 100;
inline constexpr std::size_t kMaxSlots = 512;
inline constexpr std::size_t kSourceNameLength = 64;  // bytes on the wire, NUL-padded
inline constexpr std::size_t kUniversesPerPage = 512;

// Timing the standard sets: a receiver counts a source lost after 2.5 s without its data
// (E131_NETWORK_DATA_LOSS_TIMEOUT), and a source repeats its discovery pages every 10 s
// (E131_UNIVERSE_DISCOVERY_INTERVAL).
inline constexpr int kDataLossTimeoutMs = 2500;
inline constexpr int kDiscoveryIntervalMs = 10000;

// Framing layer options.
inline constexpr uint8_t kOptionPreview = 0x80;
inline constexpr uint8_t kOptionStreamTerminated = 0x40;
inline constexpr uint8_t kOptionForceSync = 0x20;

// Vectors of each layer.
inline constexpr uint32_t kVectorRootData = 0x00000004;
inline constexpr uint32_t kVectorRootExtended = 0x00000008;
inline constexpr uint32_t kVectorFramingData = 0x00000002;
inline constexpr uint32_t kVectorFramingDiscovery = 0x00000002;
inline constexpr uint8_t kVectorDmpSetProperty = 0x02;
inline constexpr uint32_t kVectorDiscoveryList = 0x00000001;
inline constexpr uint8_t kDmpAddressDataType = 0xa1;

// Offsets of the layers and of the fields a receiver looks at first.
inline constexpr std::size_t kRootPduOffset = 16;  // root flags & length
inline constexpr std::size_t kCidOffset = 22;
inline constexpr std::size_t kFramingPduOffset = 38;  // framing flags & length
inline constexpr std::size_t kSourceNameOffset = 44;
inline constexpr std::size_t kPriorityOffset = 108;
inline constexpr std::size_t kSequenceOffset = 111;
inline constexpr std::size_t kOptionsOffset = 112;
inline constexpr std::size_t kUniverseOffset = 113;
inline constexpr std::size_t kDmpPduOffset = 115;  // DMP flags & length
inline constexpr std::size_t kStartCodeOffset = 125;
inline constexpr std::size_t kDataHeaderLength = 126;       // everything before the first slot
inline constexpr std::size_t kDiscoveryPduOffset = 112;     // discovery layer flags & length
inline constexpr std::size_t kDiscoveryHeaderLength = 120;  // everything before the list
inline constexpr std::size_t kMaxDataLength = kDataHeaderLength + kMaxSlots;
inline constexpr std::size_t kMaxDiscoveryLength = kDiscoveryHeaderLength + 2 * kUniversesPerPage;

static_assert(kDataHeaderLength == 126 && kDataHeaderLength == kStartCodeOffset + 1);
static_assert(kDiscoveryHeaderLength == 120);
static_assert(kMaxDataLength == 638);
static_assert(kMaxDiscoveryLength == 1144);

struct DataPacket {
    Cid cid{};
    std::string sourceName;  // UTF-8; at most 63 bytes are sent, cut at a character boundary
    uint8_t priority = kDefaultPriority;
    uint16_t syncAddress = 0;
    uint8_t sequence = 0;
    uint8_t options = 0;
    uint16_t universe = 1;
    uint8_t startCode = 0;
    std::vector<uint8_t> levels;  // the slots after the start code: 0 to 512

    bool operator==(const DataPacket&) const = default;
};

// The datagram, or nothing when the packet cannot be sent: universe outside 1-63999, more
// than 512 slots or priority above 200.
std::vector<uint8_t> encodeData(const DataPacket& packet);

// A data packet, or nothing when any check fails: preamble and postamble sizes, the ACN
// packet identifier, each layer's flags nibble, length (against the datagram's size) and
// vector, the DMP address type, first address and increment, the property count (1-513,
// matching the datagram), priority 0-200 and universe 1-63999.
std::optional<DataPacket> decodeData(std::span<const uint8_t> datagram);

struct DiscoveryPage {
    Cid cid{};
    std::string sourceName;
    uint8_t page = 0;
    uint8_t lastPage = 0;
    std::vector<uint16_t> universes;  // at most 512

    bool operator==(const DiscoveryPage&) const = default;
};

// The discovery datagrams for the universes a source sends: sorted, duplicates and numbers
// outside 1-63999 dropped, 512 to a page; no universes give one empty page. More universes
// than 256 pages hold cannot occur (63999 universes fit 125 pages).
std::vector<std::vector<uint8_t>> encodeDiscovery(const Cid& cid, std::string_view sourceName,
                                                  std::span<const uint16_t> universes);

// A discovery page, or nothing when a check fails: the root vector 0x00000008, framing vector
// 0x00000002, discovery vector 0x00000001, every flags & length, page not after the last page,
// an even list of at most 512 universes, each 1-63999 and in ascending order.
std::optional<DiscoveryPage> decodeDiscovery(std::span<const uint8_t> datagram);

// 239.255.hi.lo: the multicast group a universe's data goes to.
std::array<uint8_t, 4> multicastGroup(uint16_t universe);

// Whether a packet with sequence `received`, after one with `last` from the same source on
// the same universe, is old or a duplicate and must be dropped: the difference (mod 256,
// taken as signed) is in -19..0.
bool isOutOfSequence(uint8_t last, uint8_t received);

}  // namespace glintra::e131
