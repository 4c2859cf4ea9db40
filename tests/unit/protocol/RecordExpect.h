/*
 * Helpers for comparing decoded records in the protocol tests. units and nicknameUnits widen each
 * byte to one char16_t code unit without any text decoding, the form the record holds.
 * expectSameRecord compares two TGlintraCtrl records member by member, then as a whole.
 */
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "model/GlintraCtrl.h"

namespace glintra::golden {

// Characters as the record holds them: one code unit per byte.
inline Text units(std::string_view bytes) {
    Text text;
    // The cast through uint8_t keeps bytes above 0x7F positive: 0xE9 becomes 0x00E9, not the
    // sign-extended 0xFFE9.
    for (char ch : bytes) text.push_back(static_cast<char16_t>(static_cast<uint8_t>(ch)));
    return text;
}

// A 40-character nickname field padded with zero characters.
inline std::array<char16_t, kNicknameLength> nicknameUnits(std::string_view name) {
    // Zero-initialised, so a short name leaves zero units after it, and a name longer than
    // kNicknameLength is cut to that length.
    std::array<char16_t, kNicknameLength> field{};
    for (std::size_t i = 0; i < name.size() && i < field.size(); ++i) {
        field[i] = static_cast<char16_t>(static_cast<uint8_t>(name[i]));
    }
    return field;
}

// Field by field, so a failure names the field that differs.
inline void expectSameRecord(const TGlintraCtrl& got, const TGlintraCtrl& want) {
// Each comparison streams the member's name, so a failure names it.
#define GLINTRA_EXPECT_FIELD(field) EXPECT_EQ(got.field, want.field) << #field
    GLINTRA_EXPECT_FIELD(CurrentIP);
    GLINTRA_EXPECT_FIELD(DHCP);
    GLINTRA_EXPECT_FIELD(Nickname);
    GLINTRA_EXPECT_FIELD(Firmware);
    GLINTRA_EXPECT_FIELD(MAC);
    GLINTRA_EXPECT_FIELD(Temperature);
    GLINTRA_EXPECT_FIELD(NumNodes);
    GLINTRA_EXPECT_FIELD(Protocol);
    GLINTRA_EXPECT_FIELD(DmxMix);
    GLINTRA_EXPECT_FIELD(MixMode);
    GLINTRA_EXPECT_FIELD(StaticIP);
    GLINTRA_EXPECT_FIELD(SM);
    GLINTRA_EXPECT_FIELD(DmxStart);
    GLINTRA_EXPECT_FIELD(SacnUniv);
    GLINTRA_EXPECT_FIELD(SacnChan);
    GLINTRA_EXPECT_FIELD(DriverChip);
    GLINTRA_EXPECT_FIELD(Gamma);
    GLINTRA_EXPECT_FIELD(Voltage);
    GLINTRA_EXPECT_FIELD(AdvUniv);
    GLINTRA_EXPECT_FIELD(AdvChan);
    GLINTRA_EXPECT_FIELD(AdvNull);
    GLINTRA_EXPECT_FIELD(AdvZig);
    GLINTRA_EXPECT_FIELD(AdvReverse);
    GLINTRA_EXPECT_FIELD(RgbOrder);
    GLINTRA_EXPECT_FIELD(DmxOutOn);
    GLINTRA_EXPECT_FIELD(DmxOutUniv);
    GLINTRA_EXPECT_FIELD(HwRev);
    GLINTRA_EXPECT_FIELD(NumStrings);
    // None of the expected records built in these tests set NumUsableOutputs, so it is compared
    // against its default.
    GLINTRA_EXPECT_FIELD(NumUsableOutputs);
    GLINTRA_EXPECT_FIELD(ProtocolSpeed);
    GLINTRA_EXPECT_FIELD(AdvRgbOrder);
    GLINTRA_EXPECT_FIELD(Grouping);
    GLINTRA_EXPECT_FIELD(Brightness);
    GLINTRA_EXPECT_FIELD(HoldLastFrame);
    GLINTRA_EXPECT_FIELD(FanTemp);
    GLINTRA_EXPECT_FIELD(CurrentSM);
    GLINTRA_EXPECT_FIELD(CondensedMode);
    GLINTRA_EXPECT_FIELD(MinHelmsaryVer);
    GLINTRA_EXPECT_FIELD(TestMode);
    GLINTRA_EXPECT_FIELD(TestModeCols);
    GLINTRA_EXPECT_FIELD(TestOutputNum);
    GLINTRA_EXPECT_FIELD(TestSinglePixelNum);
    GLINTRA_EXPECT_FIELD(LedType);
    GLINTRA_EXPECT_FIELD(ModelName);
    GLINTRA_EXPECT_FIELD(SimpleConfig);
    GLINTRA_EXPECT_FIELD(DMXOutputs);
    GLINTRA_EXPECT_FIELD(NumDrivers);
    GLINTRA_EXPECT_FIELD(DriverNameLength);
    GLINTRA_EXPECT_FIELD(DriverType);
    GLINTRA_EXPECT_FIELD(DriverSpeed);
    GLINTRA_EXPECT_FIELD(DriverExpandable);
    GLINTRA_EXPECT_FIELD(DriverNames);
    GLINTRA_EXPECT_FIELD(QuorvaneProtVer);
    GLINTRA_EXPECT_FIELD(Brand);
    GLINTRA_EXPECT_FIELD(NumBanks);
    GLINTRA_EXPECT_FIELD(MaxPixels);
    GLINTRA_EXPECT_FIELD(Model);
    GLINTRA_EXPECT_FIELD(DmxSacnCapable);
    GLINTRA_EXPECT_FIELD(DmxArtNetCapable);
#undef GLINTRA_EXPECT_FIELD
    // operator== catches members missing from the list above. HasFailure covers the whole current
    // test, so after any earlier failure in it, even in another loop pass, this check stays
    // silent.
    if (!::testing::Test::HasFailure() && !(got == want)) {
        ADD_FAILURE() << "records differ in a field not compared above";
    }
}

}  // namespace glintra::golden
