#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace glintra {

// Fixed capacities of one controller record. Counts received from a controller are never
// allowed to index past these.
inline constexpr std::size_t kMaxOutputs = 32;
inline constexpr std::size_t kMaxDmxOutputs = 4;
inline constexpr std::size_t kMaxBanks = 4;
inline constexpr std::size_t kNicknameLength = 40;
inline constexpr std::size_t kGammaChannels = 4;

// Texts are held as 16-bit code units; a text received as bytes holds one unit per byte
// with the byte's value (no other decoding).
using Text = std::u16string;

using Ipv4 = std::array<uint8_t, 4>;
using MacAddress = std::array<uint8_t, 6>;
using VersionTriple = std::array<uint8_t, 3>;

// One controller as it reported itself in its poll reply, plus the edits a configuration
// flow writes back before encoding. Field order and widths follow the controller record
// that the wire formats are defined against.
// The Ethernet lighting protocols as the record's Protocol holds them.
inline constexpr uint8_t kProtocolSacn = 0;
inline constexpr uint8_t kProtocolArtNet = 1;
inline constexpr uint8_t kProtocolBnm = 2;

struct TGlintraCtrl {
    Ipv4 CurrentIP{};
    uint8_t DHCP = 0;
    std::array<char16_t, kNicknameLength> Nickname{};
    Text Firmware;
    MacAddress MAC{};
    uint16_t Temperature = 0;
    std::array<uint32_t, kMaxOutputs> NumNodes{};
    uint8_t Protocol = 0;
    uint8_t DmxMix = 0;
    uint8_t MixMode = 0;
    Ipv4 StaticIP{};
    Ipv4 SM{};
    uint16_t DmxStart = 0;
    uint16_t SacnUniv = 0;
    uint16_t SacnChan = 0;
    uint8_t DriverChip = 0;
    std::array<uint8_t, kGammaChannels> Gamma{};
    std::array<uint16_t, kMaxBanks> Voltage{};
    std::array<uint16_t, kMaxOutputs> AdvUniv{};
    std::array<uint16_t, kMaxOutputs> AdvChan{};
    std::array<uint8_t, kMaxOutputs> AdvNull{};
    std::array<uint16_t, kMaxOutputs> AdvZig{};
    std::array<uint8_t, kMaxOutputs> AdvReverse{};
    std::array<uint8_t, 3> RgbOrder{};
    std::array<uint8_t, kMaxDmxOutputs> DmxOutOn{};
    std::array<uint16_t, kMaxDmxOutputs> DmxOutUniv{};
    uint8_t HwRev = 0;
    uint8_t NumStrings = 0;
    uint8_t NumUsableOutputs = 0;
    uint8_t ProtocolSpeed = 0;
    std::array<uint8_t, kMaxOutputs> AdvRgbOrder{};
    std::array<uint16_t, kMaxOutputs> Grouping{};
    std::array<uint8_t, kMaxOutputs> Brightness{};
    uint8_t HoldLastFrame = 0;
    uint8_t FanTemp = 0;
    Ipv4 CurrentSM{};
    uint8_t CondensedMode = 0;
    VersionTriple MinHelmsaryVer{};
    uint8_t TestMode = 0;
    std::array<uint8_t, 4> TestModeCols{};
    uint8_t TestOutputNum = 0;
    uint16_t TestSinglePixelNum = 0;
    uint8_t LedType = 0;
    Text ModelName;
    uint8_t SimpleConfig = 0;
    uint8_t DMXOutputs = 0;
    uint8_t NumDrivers = 0;
    uint8_t DriverNameLength = 0;
    std::vector<uint8_t> DriverType;
    std::vector<uint8_t> DriverSpeed;
    std::vector<uint8_t> DriverExpandable;
    std::vector<Text> DriverNames;
    uint8_t QuorvaneProtVer = 0;
    uint8_t Brand = 0;
    uint8_t NumBanks = 0;
    uint16_t MaxPixels = 0;
    Text Model;
    bool DmxSacnCapable = false;
    bool DmxArtNetCapable = false;

    bool operator==(const TGlintraCtrl&) const = default;
};

}  // namespace glintra
