/*
 * Checks version rules. It tests whether a controller's firmware text is at least a given
 * major.imp.minor, and whether this program meets a version a device requires. It also checks the
 * program's own version taken from the build constants and the message shown when a device needs a
 * newer one.
 */
#include "model/Versions.h"

#include <gtest/gtest.h>

#include "model/BuildConstants.h"

namespace glintra {
namespace {

// A firmware text, the version it is compared with, and whether it is at least that version.
struct FirmwareCase {
    const char16_t* firmware;
    int major, imp, minor;
    bool atLeast;
};

TEST(Versions, PixFirmwareCheck) {
    // Parts are compared major first, then imp, then minor, and a higher earlier part decides at
    // once. So V2.0.0 passes 1.4.11 and V1.4.11 passes 1.3.20 despite its smaller minor.
    const FirmwareCase cases[] = {
        {u"V1.4.11", 1, 4, 10, true},
        {u"V1.4.11", 1, 4, 11, true},
        {u"V1.4.11", 1, 4, 12, false},
        {u"V1.4.11", 1, 5, 0, false},
        {u"V1.4.11", 1, 3, 20, true},
        {u"V2.0.0", 1, 4, 11, true},
        {u"V1.10.2", 1, 9, 5, true},  // numbers, not text
        {u"V1.4.10", 1, 4, 9, true},
        {u"V1.2.8", 1, 2, 9, false},
        {u"Vx V1.4.11", 1, 4, 11, true},    // read from the last "V"
        {u"V1.4.11 beta", 1, 4, 11, true},  // a suffix ends the last number
        // Texts without a readable version are never at least anything.
        {u"", 0, 0, 0, false},
        {u"1.4.11", 0, 0, 0, false},
        {u"Bootloader", 0, 0, 0, false},
        {u"V1.4", 0, 0, 0, false},
        {u"V1..4", 0, 0, 0, false},
        {u"Va.b.c", 0, 0, 0, false},
        {u"V1.4.", 0, 0, 0, false},
        // Only 20 characters are read: the version here lies beyond them.
        {u"Firmware build xyz  V1.4.11", 0, 0, 0, false},
        // A run of digits filling the 20 characters stays defined.
        {u"V1.2.99999999999999", 1, 2, 0, true},
    };
    // The text needs a 'V' followed by three dot-separated digit runs. Two parts, an empty part,
    // letters or a trailing dot make the check false whatever the target.
    for (const auto& c : cases) {
        // The message narrows each char16_t to a char, which is enough for these ASCII texts.
        EXPECT_EQ(PixFirmwareCheck(Text(c.firmware), c.major, c.imp, c.minor), c.atLeast)
            << "firmware \""
            << std::string(c.firmware, c.firmware + std::char_traits<char16_t>::length(c.firmware))
            << "\" against " << c.major << '.' << c.imp << '.' << c.minor;
    }
}

TEST(Versions, ProgramVersionGate) {
    const VersionTriple program = {2, 3, 22};
    // The program is new enough when the required version is not above it, compared part by part
    // from major. 1.9.255 passes because 1 < 2, while 2.4.0 fails because 4 > 3 even though 0 <
    // 22.
    const struct {
        VersionTriple required;
        bool newEnough;
    } cases[] = {
        {{2, 3, 22}, true}, {{2, 3, 23}, false}, {{1, 9, 255}, true}, {{3, 0, 0}, false},
        {{2, 4, 0}, false}, {{2, 2, 255}, true}, {{0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(programIsNewEnough(c.required, program), c.newEnough)
            << int(c.required[0]) << '.' << int(c.required[1]) << '.' << int(c.required[2]);
    }
}

TEST(Versions, ThisBuildsVersion) {
    // Both the version triple and its dotted text come from the build constants.
    EXPECT_EQ(programVersion(), (VersionTriple{VersionMajor, VersionMinor, VersionBuild}));
    EXPECT_EQ(programVersionText(), std::to_string(VersionMajor) + '.' +
                                        std::to_string(VersionMinor) + '.' +
                                        std::to_string(VersionBuild));
}

TEST(Versions, VersionRequiredMessage) {
    // The required version is printed after a "V" inside the fixed sentence.
    EXPECT_EQ(versionRequiredMessage({2, 3, 23}),
              "The device requires V2.3.23 or higher version of software to be properly "
              "configured. Please check for an updated version of this application.");
}

}  // namespace
}  // namespace glintra
