/*
 * Reads and writes classic pcap capture files for tests of a UDP protocol. Reading loads the whole
 * file, finds the byte order from the magic number and checks the Ethernet link type. It then
 * walks the record headers and passes each captured frame to udpDatagram, which keeps only
 * unfragmented IPv4 UDP datagrams on the given port. Writing builds each datagram's Ethernet, IPv4
 * and UDP headers with ethernetFrame and emits a little-endian microsecond file in a single write.
 */
#include "Pcap.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "protocol/ByteReader.h"
#include "protocol/ByteWriter.h"

namespace glintra::capture {

namespace {

// The classic pcap format: a 24-byte file header, then per frame a 16-byte record header
// and the frame. The magic number, written in the writer's byte order, tells the order and
// whether timestamps count microseconds or nanoseconds.
constexpr uint32_t kMagicMicroseconds = 0xA1B2C3D4;
constexpr uint32_t kMagicNanoseconds = 0xA1B23C4D;
constexpr std::size_t kFileHeaderLength = 24;
constexpr std::size_t kRecordHeaderLength = 16;
constexpr uint32_t kLinkTypeEthernet = 1;

constexpr std::size_t kEthernetHeaderLength = 14;
constexpr uint16_t kEtherTypeIpv4 = 0x0800;
constexpr uint16_t kEtherTypeVlan = 0x8100;
constexpr uint8_t kIpProtocolUdp = 17;
constexpr std::size_t kIpv4HeaderLength = 20;
constexpr std::size_t kUdpHeaderLength = 8;

// Reads four bytes least significant first. The last byte is cast so that a top byte of 0x80 or
// more is not shifted into the sign bit of an int.
uint32_t little32(std::span<const uint8_t> b) {
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// Reads the same four bytes most significant first; used when the magic only matches in this
// order.
uint32_t big32(std::span<const uint8_t> b) {
    return static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
}

// The datagram a frame carries, or nothing when it is not a whole, unfragmented IPv4 UDP
// datagram to or from `port`.
bool udpDatagram(std::span<const uint8_t> frame, uint16_t port, UdpFrame& out) {
    // Offsets count from the start of the Ethernet header: 12 bytes of MAC addresses, then the
    // EtherType. A single 802.1Q tag adds 4 bytes, so the IPv4 header starts at 14 or 18. in.ok()
    // is checked only after a run of reads, relying on a short read leaving the reader not ok.
    ByteReader in(frame);
    in.skip(12);
    uint16_t etherType = in.u16();
    if (etherType == kEtherTypeVlan) {
        in.skip(2);
        etherType = in.u16();
    }
    if (!in.ok() || etherType != kEtherTypeIpv4) return false;
    const std::size_t ipStart = in.position();
    const uint8_t versionAndLength = in.u8();
    in.skip(1);
    const uint16_t totalLength = in.u16();
    in.skip(2);
    // The low 13 bits are the fragment offset and 0x2000 is more-fragments. The don't-fragment bit
    // 0x4000 is outside the mask, so such datagrams still pass.
    const uint16_t fragment = in.u16();
    in.skip(1);
    const uint8_t protocol = in.u8();
    in.skip(2);
    in.bytes(out.source);
    in.bytes(out.destination);
    // IHL counts 32-bit words: 0x45 gives 5 × 4 = 20 bytes, so any options are stepped over when
    // the UDP header is read at ipStart + headerLength.
    const std::size_t headerLength = (versionAndLength & 0x0F) * 4u;
    if (!in.ok() || versionAndLength >> 4 != 4 || protocol != kIpProtocolUdp) return false;
    if ((fragment & 0x3FFF) != 0) return false;  // more fragments, or not the first
    ByteReader udp(frame, ipStart + headerLength);
    out.sourcePort = udp.u16();
    out.destinationPort = udp.u16();
    const uint16_t udpLength = udp.u16();
    udp.skip(2);
    // UDP length includes its 8-byte header. With totalLength 48 and a 20-byte IP header,
    // udpLength may be at most 28, leaving 20 payload bytes; a larger value would claim bytes
    // beyond the IP datagram.
    if (!udp.ok() || udpLength < kUdpHeaderLength || headerLength + udpLength > totalLength)
        return false;
    // A match on either port is enough, so both directions of an exchange are kept.
    if (out.sourcePort != port && out.destinationPort != port) return false;
    const auto payload = udp.view(udpLength - kUdpHeaderLength);
    if (!udp.ok()) return false;  // the capture kept only part of the datagram
    out.payload.assign(payload.begin(), payload.end());
    return true;
}

void little32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Ones' complement sum of big-endian 16-bit words with carries folded back in, then inverted. The
// caller passes the header with its checksum field still zero.
uint16_t ipv4Checksum(std::span<const uint8_t> header) {
    uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < header.size(); i += 2) sum += header[i] << 8 | header[i + 1];
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

std::vector<uint8_t> ethernetFrame(const UdpFrame& datagram) {
    constexpr uint8_t kBroadcastMac[6] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    constexpr uint8_t kUtilityMac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    constexpr uint8_t kFleetMac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x02};
    // Only the limited broadcast address gets the all-ones destination MAC. Every other
    // destination uses kFleetMac, and the source is always kUtilityMac.
    const bool broadcast = datagram.destination == Ipv4{255, 255, 255, 255};
    ByteWriter out;
    out.bytes(broadcast ? kBroadcastMac : kFleetMac);
    out.bytes(kUtilityMac);
    out.u16(kEtherTypeIpv4);

    // The IPv4 header is built in its own writer so the checksum covers exactly these 20 bytes.
    // The checksum is then patched big-endian into bytes 10 and 11 before the header is appended.
    ByteWriter ip;
    ip.u8(0x45);  // version 4, 20-byte header
    ip.u8(0);
    ip.u16(static_cast<uint16_t>(kIpv4HeaderLength + kUdpHeaderLength + datagram.payload.size()));
    ip.u16(0);       // identification
    ip.u16(0x4000);  // don't fragment
    ip.u8(64);       // time to live
    ip.u8(kIpProtocolUdp);
    ip.u16(0);  // checksum, filled in below
    ip.bytes(datagram.source);
    ip.bytes(datagram.destination);
    std::vector<uint8_t> ipHeader = ip.take();
    const uint16_t checksum = ipv4Checksum(ipHeader);
    ipHeader[10] = static_cast<uint8_t>(checksum >> 8);
    ipHeader[11] = static_cast<uint8_t>(checksum & 0xFF);
    out.bytes(ipHeader);

    out.u16(datagram.sourcePort);
    out.u16(datagram.destinationPort);
    // UDP length is header plus payload, which equals the IPv4 total length minus 20.
    out.u16(static_cast<uint16_t>(kUdpHeaderLength + datagram.payload.size()));
    out.u16(0);  // no UDP checksum
    out.bytes(datagram.payload);
    return out.take();
}

}  // namespace

std::vector<UdpFrame> readUdpFrames(const std::string& path, uint16_t port) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open " + path);
    // The whole file is read into memory; every offset below indexes this buffer.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    const std::span<const uint8_t> all(bytes);
    if (all.size() < kFileHeaderLength) throw std::runtime_error(path + " is not a pcap file");

    // The magic is first read least significant first. If neither value matches, the other order
    // is tried, and a match there marks the file big-endian. Both precisions are accepted because
    // timestamps are never read.
    const uint32_t magic = little32(all.first(4));
    bool littleEndian = true;
    if (magic != kMagicMicroseconds && magic != kMagicNanoseconds) {
        const uint32_t swapped = big32(all.first(4));
        if (swapped != kMagicMicroseconds && swapped != kMagicNanoseconds)
            throw std::runtime_error(path + " is not a pcap file");
        littleEndian = false;
    }
    const auto word = [&](std::size_t at) {
        return littleEndian ? little32(all.subspan(at, 4)) : big32(all.subspan(at, 4));
    };
    // Only the low 28 bits of the link-type word are compared, so bits set in the upper four do
    // not reject the file.
    if ((word(20) & 0x0FFFFFFF) != kLinkTypeEthernet)
        throw std::runtime_error(path + " was not captured on Ethernet");

    std::vector<UdpFrame> frames;
    std::size_t at = kFileHeaderLength;
    // Each record header holds seconds, sub-seconds, the captured length at offset 8 and the
    // original length; only the captured length is used to step to the next record. Numbers count
    // every record, kept or not, so they match the capture's numbering. Fewer than 16 trailing
    // bytes end the loop without an error.
    for (std::size_t number = 1; at + kRecordHeaderLength <= all.size(); ++number) {
        const std::size_t captured = word(at + 8);
        at += kRecordHeaderLength;
        // Comparing against the remaining size, rather than computing at + captured, cannot
        // overflow even for a huge captured length.
        if (captured > all.size() - at) throw std::runtime_error(path + " ends inside a frame");
        UdpFrame frame;
        frame.number = number;
        if (udpDatagram(all.subspan(at, captured), port, frame)) frames.push_back(std::move(frame));
        at += captured;
    }
    return frames;
}

void writeUdpFrames(const std::string& path, const std::vector<UdpFrame>& frames) {
    std::vector<uint8_t> out;
    little32(out, kMagicMicroseconds);
    // The header is always little-endian with the microsecond magic; readUdpFrames accepts either
    // order.
    out.insert(out.end(), {2, 0, 4, 0});  // format version 2.4
    little32(out, 0);                     // time zone
    little32(out, 0);                     // timestamp accuracy
    little32(out, 65535);                 // longest frame kept
    little32(out, kLinkTypeEthernet);
    uint32_t microseconds = 0;
    for (const UdpFrame& datagram : frames) {
        const std::vector<uint8_t> frame = ethernetFrame(datagram);
        little32(out, 0);
        // Seconds stay zero and the microsecond field counts up, so the third datagram has
        // timestamp 0 s 2 µs.
        little32(out, microseconds++);  // one microsecond apart, in order
        // Captured and original lengths are equal: every frame is stored whole.
        little32(out, static_cast<uint32_t>(frame.size()));
        little32(out, static_cast<uint32_t>(frame.size()));
        out.insert(out.end(), frame.begin(), frame.end());
    }
    // The file is opened only after every byte is built, then written in one call. A failed open
    // or write leaves the stream bad, which triggers the throw.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace glintra::capture
