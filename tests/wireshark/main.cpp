// The program's side of the dissector's tests: reads captures with the program's own decoders
// (and the simulator's readers for the utility's messages) and prints what they read, one
// JSON object per datagram, for tests/wireshark/compare-dissector to hold against tshark.
//
//   capture-reader read CAPTURE.pcap          what the receiving side reads from each datagram
//   capture-reader truncate CAPTURE.pcap OUT  the datagrams, then cut copies of each; prints
//                                             "FRAME<TAB>frame K cut to N bytes" for each copy
//   capture-reader golden OUT                 the unit tests' golden datagrams as a capture;
//                                             prints "FRAME<TAB>NAME" for each
//   capture-reader send-network-settings IP   on the test network: polls the controller at IP
//                                             and broadcasts the network settings message the
//                                             program builds from its reply (glintra has no
//                                             command that sends it)

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>

#include "GoldenCapture.h"
#include "Pcap.h"
#include "ProgramReading.h"
#include "SimClient.h"
#include "protocol/CommandMessages.h"
#include "protocol/Header.h"
#include "protocol/PollReply.h"

namespace {

using namespace glintra::capture;

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
            out += escaped;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out + "\"";
}

int read(const std::string& path) {
    ProgramReader reader;
    for (const UdpFrame& datagram : readUdpFrames(path, glintra::kPort)) {
        const Reading reading = reader.read(datagram);
        std::cout << "{\"frame\": " << reading.frame
                  << ", \"taken\": " << (reading.taken ? "true" : "false") << ", \"fields\": [";
        const char* separator = "";
        for (const auto& [name, value] : reading.fields) {
            std::cout << separator << "[" << jsonString(name) << ", " << jsonString(value) << "]";
            separator = ", ";
        }
        std::cout << "]}\n";
    }
    return 0;
}

// Lengths a datagram of `size` bytes is cut to: every length through the header and the
// first fields, every length within 24 bytes of the end (the last fields, and a
// configuration short by one output or DMX512 output), and every fifth length between. Not
// 0: Wireshark hands an empty datagram to no dissector.
std::set<std::size_t> cutLengths(std::size_t size) {
    constexpr std::size_t kEveryLengthUpTo = 24;
    constexpr std::size_t kEveryLengthFromEnd = 24;
    constexpr std::size_t kStep = 5;
    std::set<std::size_t> lengths;
    for (std::size_t n = 1; n < size; ++n) {
        if (n < kEveryLengthUpTo || size - n <= kEveryLengthFromEnd || n % kStep == 0)
            lengths.insert(n);
    }
    return lengths;
}

// The datagrams, then cut copies of one datagram of each layout between each pair of
// addresses (same header, same length): the copies come after the whole conversation, so
// what it taught about each controller holds for them.
int truncate(const std::string& in, const std::string& out) {
    const std::vector<UdpFrame> whole = readUdpFrames(in, glintra::kPort);
    std::vector<UdpFrame> frames = whole;
    using Layout = std::tuple<glintra::Ipv4, glintra::Ipv4, std::vector<uint8_t>, std::size_t>;
    std::set<Layout> seen;
    for (const UdpFrame& datagram : whole) {
        const auto& bytes = datagram.payload;
        const std::vector<uint8_t> header(
            bytes.begin(), bytes.begin() + std::min(bytes.size(), glintra::kHeaderLength));
        if (!seen.insert({datagram.source, datagram.destination, header, bytes.size()}).second)
            continue;
        for (std::size_t n : cutLengths(datagram.payload.size())) {
            UdpFrame cut = datagram;
            cut.payload.resize(n);
            frames.push_back(std::move(cut));
            std::cout << frames.size() << "\tframe " << datagram.number << " cut to " << n
                      << " bytes\n";
        }
    }
    writeUdpFrames(out, frames);
    return 0;
}

int golden(const std::string& out) {
    const std::vector<NamedFrame> named = goldenConversation();
    std::vector<UdpFrame> frames;
    for (std::size_t i = 0; i < named.size(); ++i) {
        std::cout << i + 1 << '\t' << named[i].name << '\n';
        frames.push_back(named[i].datagram);
    }
    writeUdpFrames(out, frames);
    return 0;
}

// The controller's own address settings, sent back as the network settings dialog sends them
// when OK is pressed without a change: the controller keeps its address.
int sendNetworkSettings(const std::string& ip) {
    e2e::UdpClient client(e2e::env("GLINTRA_CLIENT_ADDR"));
    client.send(e2e::pollRequest(), ip);
    const auto reply = client.receiveFrom(ip, glintra::Opcode::PollReply);
    if (!reply) throw std::runtime_error("no poll reply from " + ip);
    auto record = glintra::decodePollReply(reply->bytes);
    if (!record) record = glintra::decodePollReplyLegacy(reply->bytes);
    if (!record) throw std::runtime_error("the poll reply from " + ip + " does not decode");
    const auto message = glintra::encodeNetworkSettings(*record);
    if (!message) throw std::runtime_error(ip + " takes no network settings message");
    client.send(*message, "255.255.255.255");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "read" && argc == 3) return read(argv[2]);
        if (command == "truncate" && argc == 4) return truncate(argv[2], argv[3]);
        if (command == "golden" && argc == 3) return golden(argv[2]);
        if (command == "send-network-settings" && argc == 3) return sendNetworkSettings(argv[2]);
    } catch (const std::exception& error) {
        std::cerr << "capture-reader: " << error.what() << '\n';
        return 1;
    }
    std::cerr << "usage: capture-reader read CAPTURE | truncate CAPTURE OUT | golden OUT |\n"
                 "                      send-network-settings IP\n";
    return 2;
}
