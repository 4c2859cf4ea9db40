#include "rules/firmware/FirmwareFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace glintra {

// Lets failing expectations print the verdict by name.
std::ostream& operator<<(std::ostream& os, firmware::FirmwareFileCheck check) {
    switch (check) {
        case firmware::FirmwareFileCheck::NotFirmware:
            return os << "NotFirmware";
        case firmware::FirmwareFileCheck::Send:
            return os << "Send";
        case firmware::FirmwareFileCheck::AskFirst:
            return os << "AskFirst";
    }
    return os << "?";
}

namespace {

std::string narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

TEST(FirmwareFileName, IsWhatFollowsTheLastSeparatorOfEitherKind) {
    const struct {
        std::u16string_view path;
        std::u16string_view name;
    } cases[] = {
        {u"/home/user/firmware/Glintra16_v1.hex", u"Glintra16_v1.hex"},
        {u"C:\\Firmware\\Glintra16_Mk2_v2.hex", u"Glintra16_Mk2_v2.hex"},
        {u"/mnt/share\\MkII\\Glintra16_v1.hex",
         u"Glintra16_v1.hex"},  // a folder's mark is not the file's
        {u"C:\\MkII/Glintra16_v1.hex", u"Glintra16_v1.hex"},
        {u"Glintra16_v1.hex", u"Glintra16_v1.hex"},  // no separator: the whole text
        {u"x", u"x"},
        {u"/home/user/", u""},
        {u"\\", u""},
        {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(firmware::firmwareFileName(c.path), c.name) << narrow(c.path);
    }
}

TEST(FirmwareFileCheck, NameAndGenerationAgainstTheModel) {
    using enum firmware::FirmwareFileCheck;
    const struct {
        std::u16string_view model;
        std::u16string_view name;
        firmware::FirmwareFileCheck expected;
    } cases[] = {
        // Only a name ending in ".hex", exactly so, is firmware.
        {u"Glintra 16", u"firmware.HEX", NotFirmware},
        {u"Glintra 16", u"firmware.Hex", NotFirmware},
        {u"Glintra 16", u"firmware.hex.bak", NotFirmware},
        {u"Glintra 16", u"firmwarehex", NotFirmware},
        {u"Glintra 16", u"", NotFirmware},
        {u"Tavrel 16", u"Glintra16_MkII.bin", NotFirmware},
        {u"Glintra 16", u".hex", Send},
        // Second generation: its firmware carries a mark too.
        {u"Glintra 16 MkII", u"Glintra16_Mk2_v2.hex", Send},
        {u"Glintra 16 MkII", u"Glintra16_MkII_v2.hex", Send},
        {u"Glintra 8 Mk2", u"Glintra8_MkII.hex", Send},
        {u"Glintra 16 MkII", u"Glintra16_v1.hex", AskFirst},
        {u"Glintra 16 MkII", u"Glintra16_mkii_v2.hex", AskFirst},  // marks are case-sensitive
        // First generation: a marked file is for the other one.
        {u"Glintra 16", u"Glintra16_v1.hex", Send},
        {u"Glintra 16", u"Glintra16_MkII_v2.hex", AskFirst},
        {u"Glintra 4 Pro", u"Glintra4_Mk2.hex", AskFirst},
        {u"Glintra 16 mkii", u"Glintra16_v1.hex", Send},
        // No generation check for models without "Glintra", nor for a lower-case one.
        {u"Tavrel 16", u"Glintra16_MkII_v2.hex", Send},
        {u"Tavrel 16", u"anything.hex", Send},
        {u"glintra 16 MkII", u"Glintra16_v1.hex", Send},
        {u"", u"Glintra16_MkII.hex", Send},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(firmware::checkFirmwareFile(c.model, c.name), c.expected)
            << narrow(c.model) << " / " << narrow(c.name);
    }
}

}  // namespace
}  // namespace glintra
