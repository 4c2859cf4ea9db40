#pragma once

#include <string>

#include "model/GlintraCtrl.h"

namespace glintra::fleet::testing {

// A current controller (version 8, RGB, sACN, per-output table) with `outputs` outputs, every
// output at universe 1, channel 1, without pixels, grouping 1.
inline TGlintraCtrl currentController(Ipv4 ip, const std::string& nickname = {}, int outputs = 16) {
    TGlintraCtrl c;
    c.QuorvaneProtVer = 8;
    c.CurrentIP = ip;
    c.CurrentSM = {255, 255, 255, 0};
    c.MAC = {2, 0x47, 0x4c, 0, 0, ip[3]};
    c.ModelName = u"Glintra 16 MkII";
    c.Firmware = u"V3.2.1";
    c.NumStrings = static_cast<uint8_t>(outputs);
    c.DHCP = 1;
    c.Temperature = 350;
    for (std::size_t i = 0; i < nickname.size() && i < kNicknameLength; ++i)
        c.Nickname[i] = static_cast<unsigned char>(nickname[i]);
    c.AdvUniv.fill(1);
    c.AdvChan.fill(1);
    c.Grouping.fill(1);
    return c;
}

// A legacy 16-output controller (version 4, per-output table unless SacnUniv is set).
inline TGlintraCtrl legacyController(Ipv4 ip, const std::string& nickname = {}) {
    TGlintraCtrl c = currentController(ip, nickname, 16);
    c.QuorvaneProtVer = 0;
    c.ModelName.clear();
    c.Model = u"Glintra 16 LR";
    c.Firmware = u"V1.4.11";
    c.Voltage = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    return c;
}

inline void setOutput(TGlintraCtrl& c, int output, uint16_t universe, uint16_t channel,
                      uint32_t pixels, uint16_t group = 1) {
    const auto i = static_cast<std::size_t>(output - 1);
    c.AdvUniv[i] = universe;
    c.AdvChan[i] = channel;
    c.NumNodes[i] = pixels;
    c.Grouping[i] = group;
}

}  // namespace glintra::fleet::testing
