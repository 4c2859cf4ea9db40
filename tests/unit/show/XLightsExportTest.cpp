/*
 * Checks that found controllers become xLights controller entries, and that those which cannot be
 * expressed are listed with a reason. exportControllers takes the found records, their patch rows
 * from fleet::patchRows, the names already in use and a second list. It returns the kept
 * controllers in found order plus leftOut texts. controllerXml then renders one kept controller as
 * escaped XML attributes. The second test pins attribute escaping and the Art-Net
 * net:subnet:universe text.
 */
#include "rules/show/XLightsNetworks.h"

#include <gtest/gtest.h>

#include "tests/unit/fleet/FleetFixtures.h"

namespace glintra::show {
namespace {

using fleet::testing::currentController;
using fleet::testing::setOutput;

TEST(XLightsExport, OneControllerPerFoundControllerWithTheUniversesItsOutputsUse) {
    std::vector<TGlintraCtrl> found;
    // Per-output table: universes 3 and 1 (twice), 171 pixels run into 2; an empty output.
    TGlintraCtrl sacn = currentController({10, 77, 0, 41}, "Stage & \"left\"", 4);
    setOutput(sacn, 1, 3, 1, 10);
    setOutput(sacn, 2, 1, 1, 171);
    setOutput(sacn, 3, 1, 1, 1);
    setOutput(sacn, 4, 9, 1, 0);
    found.push_back(sacn);
    TGlintraCtrl artNet = currentController({10, 77, 0, 42}, "", 1);
    artNet.Protocol = 1;
    artNet.LedType = 1;
    setOutput(artNet, 1, 20, 1, 128);
    found.push_back(artNet);
    TGlintraCtrl bnm = currentController({10, 77, 0, 43}, "Stage & \"left\"", 1);
    bnm.Protocol = 2;
    setOutput(bnm, 1, 1, 1, 10);
    found.push_back(bnm);
    TGlintraCtrl boot = currentController({10, 77, 0, 44}, "", 1);
    boot.Firmware = u"Bootloader V1";
    found.push_back(boot);
    TGlintraCtrl dark = currentController({10, 77, 0, 45}, "Dark", 2);
    found.push_back(dark);
    TGlintraCtrl twin = currentController({10, 77, 0, 46}, "Taken", 1);
    setOutput(twin, 1, 40000, 1, 10);
    twin.Protocol = 1;
    found.push_back(twin);
    TGlintraCtrl named = currentController({10, 77, 0, 47}, "Taken", 1);
    setOutput(named, 1, 5, 1, 10);
    found.push_back(named);

    const auto rows = fleet::patchRows(found);
    // "Taken" is already in use, so the second controller nicknamed Taken is exported as Taken_2.
    // bnm, boot, dark and twin are left out, which keeps three of the seven.
    const ExportResult result = exportControllers(found, rows, {"Taken"}, {1, 2});
    ASSERT_EQ(result.controllers.size(), 3u);
    const XController& first = result.controllers[0];
    EXPECT_EQ(first.name, "Stage & \"left\"");
    EXPECT_EQ(first.id, 3);
    EXPECT_EQ(first.ip, "10.77.0.41");
    EXPECT_EQ(first.protocol, "E131");
    EXPECT_EQ(first.type, "Ethernet");
    // The outputs use universe 3, universe 1 twice, and 171 RGB pixels from universe 1. Those
    // pixels are 513 channels and so reach universe 2. The empty output's universe 9 is not
    // listed, which gives 1, 2 and 3 in ascending order, each of 510 channels.
    EXPECT_EQ(first.universes, (std::vector<XUniverse>{{1, 510}, {2, 510}, {3, 510}}));
    const XController& second = result.controllers[1];
    EXPECT_EQ(second.name, "Glintra 16 MkII");  // no nickname: the model
    EXPECT_EQ(second.protocol, "ArtNet");
    // LedType 1 with 128 pixels fills 4 × 128 = 512 channels, so this universe is sized 512 rather
    // than 510.
    EXPECT_EQ(second.universes, (std::vector<XUniverse>{{20, 512}}));
    EXPECT_EQ(result.controllers[2].name, "Taken_2");
    EXPECT_EQ(result.controllers[2].id, 5);

    // Reasons come in the order of found: BNM, bootloader, the controller whose outputs are all
    // empty, then the Art-Net one on universe 40000.
    ASSERT_EQ(result.leftOut.size(), 4u);
    // The fixture's MAC ends with the address's last byte, 43 being 0x2b.
    EXPECT_NE(result.leftOut[0].find("at 10.77.0.43 (02:47:4c:00:00:2b): runs BNM"),
              std::string::npos)
        << result.leftOut[0];
    EXPECT_NE(result.leftOut[1].find("bootloader"), std::string::npos);
    EXPECT_NE(result.leftOut[2].find("no output has pixels"), std::string::npos);
    EXPECT_NE(result.leftOut[3].find("Art-Net universes go past 32767"), std::string::npos);

    const std::string xml = controllerXml(first);
    EXPECT_NE(xml.find(R"(Name="Stage &amp; &quot;left&quot;")"), std::string::npos) << xml;
    EXPECT_NE(
        xml.find(
            R"(<network ComPort="10.77.0.41" BaudRate="2" NetworkType="E131" MaxChannels="510"/>)"),
        std::string::npos)
        << xml;
    EXPECT_NE(xml.find(R"(ActiveState="Active")"), std::string::npos);
}

TEST(XLightsExport, TextIsEscapedForAnAttribute) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},           {"a<b>&c", "a&lt;b&gt;&amp;c"},      {"\"'", "&quot;&apos;"},
        {"tab\there", "tab&#9;here"}, {std::string("nul\x01", 4), "nul "}, {"Zürich", "Zürich"},
    };
    // Markup characters become entities, a tab becomes a numeric reference and the control byte
    // 0x01 becomes a space. Non-ASCII UTF-8 bytes pass through unchanged.
    for (const auto& c : cases) EXPECT_EQ(xmlEscape(c.in), c.out) << c.in;
    // Art-Net numbers are written as net:subnet:universe of 7, 4 and 4 bits. So 0x123 gives 1:2:3,
    // and 32767, the largest 15-bit value, gives 127:15:15.
    EXPECT_EQ(artNetText(0), "0:0:0");
    EXPECT_EQ(artNetText(0x123), "1:2:3");
    EXPECT_EQ(artNetText(32767), "127:15:15");
}

}  // namespace
}  // namespace glintra::show
