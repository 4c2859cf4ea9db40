// glintra xlights import from a show folder against glintra-sim's xLights fleet
// (fleets/xlights.json): Left (10.77.0.61, 16 outputs of 170 pixels laid out simply from
// universe 1, one universe each) listed by the show as two xLights controllers at its address,
// its models on outputs 1 to 6 and 9; Centre (10.77.0.62) without models; and the entries older
// shows hold that the import leaves alone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "SimClient.h"
#include "ToolRun.h"

namespace {

using e2e::describe;
using e2e::glintra;
using e2e::ToolRun;

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

QByteArray controllerXml(int id, const char* name, const char* ip, int firstUniverse, int count,
                         const char* protocol = "E131", const char* state = "Active") {
    QByteArray xml = QStringLiteral(R"(  <Controller Id="%1" Name="%2" Type="Ethernet" IP="%3" )"
                                    R"(Protocol="%4" ActiveState="%5" Monitor="1">)")
                         .arg(id)
                         .arg(QString::fromLatin1(name), QString::fromLatin1(ip),
                              QString::fromLatin1(protocol), QString::fromLatin1(state))
                         .toUtf8() +
                     "\n";
    for (int u = firstUniverse; u < firstUniverse + count; ++u) {
        xml += QStringLiteral(R"(    <network NetworkType="%1" ComPort="%2" BaudRate="%3" )"
                              R"(MaxChannels="510"/>)")
                   .arg(QString::fromLatin1(protocol), QString::fromLatin1(ip))
                   .arg(u)
                   .toUtf8() +
               "\n";
    }
    return xml + "  </Controller>\n";
}

// Show channels: Left A 1 to 4080 (universes 1 to 8), Left B 4081 to 8160 (9 to 16), Centre
// 8161 to 10200 (17 to 20); the entries after them hold no channel any model uses.
void writeShow(const QString& folder) {
    writeFile(folder + "/xlights_networks.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Networks computer=\"show\">\n" +
                  controllerXml(1, "Left A", "10.77.0.61", 1, 8) +
                  controllerXml(2, "Left B", "10.77.0.61", 9, 8) +
                  controllerXml(3, "Centre", "10.77.0.62", 17, 4) +
                  controllerXml(4, "Left old", "10.77.0.61", 1, 1, "E131", "Inactive") +
                  controllerXml(5, "Flood", "MULTICAST", 30, 1) +
                  controllerXml(6, "Matrix", "10.77.0.99", 100, 1, "DDP") +
                  R"(  <Controller Id="7" Name="Dongle" Type="Serial" Protocol="DMX" )"
                  R"(ActiveState="Active"><network NetworkType="DMX" ComPort="/dev/ttyUSB0" )"
                  R"(BaudRate="250000" MaxChannels="512"/></Controller>)"
                  "\n</Networks>\n");
    // Output 1: Arch (50, two start nulls, G-R-B, reversed) and two canes chained after it;
    // outputs 2 to 5: the four strings of Tree from universe 2; output 6: Star from universe 7,
    // where output 7 lies now; output 9: Gable by absolute channel, on a smart remote.
    writeFile(folder + "/xlights_rgbeffects.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<xrgb>
  <models>
    <model name="Arch" DisplayAs="Arches" parm1="1" parm2="50" parm3="1"
           StringType="RGB Nodes" StartChannel="!Left A:1" Controller="Left A">
      <ControllerConnection Port="1" Protocol="ws2811" colorOrder="GRB" reverse="1"
                            nullNodes="2"/>
    </model>
    <model name="Cane" DisplayAs="Candy Canes" parm1="1" parm2="40" parm3="1"
           StringType="RGB Nodes" StartChannel="&gt;Arch:1" Controller="Left A">
      <ControllerConnection Port="1" Protocol="ws2811"/>
    </model>
    <model name="Cane 2" DisplayAs="Candy Canes" parm1="1" parm2="30" parm3="1"
           StringType="RGB Nodes" StartChannel="&gt;Cane:1" ModelChain="&gt;Cane"
           Controller="Left A">
      <ControllerConnection Port="1" Protocol="ws2811"/>
    </model>
    <model name="Tree" DisplayAs="Tree 360" parm1="4" parm2="50" parm3="1"
           StringType="RGB Nodes" StartChannel="#10.77.0.61:2:1" Controller="Left A">
      <ControllerConnection Port="2" Protocol="ws2811" colorOrder="RGB" gamma="2.2"/>
    </model>
    <model name="Star" DisplayAs="Single Line" parm1="1" parm2="100" parm3="1"
           StringType="RGB Nodes" StartChannel="#7:1" Controller="Left A">
      <ControllerConnection Port="6" Protocol="ws2811" colorOrder="BRG"/>
    </model>
    <model name="Gable" DisplayAs="Single Line" parm1="1" parm2="60" parm3="1"
           StringType="RGB Nodes" StartChannel="4081" Controller="Left B">
      <ControllerConnection Port="9" Protocol="ws2811" SmartRemote="1"/>
    </model>
    <model name="Spot" DisplayAs="DmxMovingHead" DmxChannelCount="8" StartChannel="!Left B:4000"
           Controller="Left B">
      <ControllerConnection Port="1" Protocol="dmx"/>
    </model>
  </models>
</xrgb>
)");
}

QJsonArray numbers(std::initializer_list<int> values) {
    QJsonArray array;
    for (int v : values) array.append(v);
    return array;
}

QJsonArray firstOf(const QJsonValue& list, int count) {
    QJsonArray array;
    for (int i = 0; i < count; ++i) array.append(list.toArray().at(i));
    return array;
}

QJsonObject leftState() {
    return e2e::stateOf("10.77.0.61");
}

TEST(CliXLightsShowImport, EachOutputGetsItsModelsAndThePortSheetThenMatches) {
    QTemporaryDir folder;
    writeShow(folder.path());
    const QJsonObject before = leftState();

    // The dry run shows what the show asks and sends nothing.
    const ToolRun dryRun = glintra({"xlights", "import", folder.path(), "--dry-run"});
    ASSERT_EQ(dryRun.exitCode, 0) << describe(dryRun);
    EXPECT_TRUE(dryRun.out.contains(
        "as xLights \"Left A + Left B\" (10.77.0.61): 7 field(s), layout per output, from the "
        "show's models on outputs 1, 2, 3, 4, 5, 6, 9"))
        << describe(dryRun);
    EXPECT_TRUE(
        dryRun.out.contains("note: output 7 (170 pixels) would take channels the show "
                            "gives output 6 (7/1 to 7/300): it is set to 0 pixels"))
        << describe(dryRun);
    EXPECT_TRUE(dryRun.out.contains("note: output 2: gamma 2.2 is left alone")) << describe(dryRun);
    EXPECT_TRUE(dryRun.out.contains("note: model \"Gable\" is on smart remote A of output 9"))
        << describe(dryRun);
    EXPECT_TRUE(dryRun.out.contains("Unchanged Glintra 16 MkII \"Centre\"")) << describe(dryRun);
    for (const char* alone : {"\"Left old\"", "\"Flood\"", "\"Matrix\"", "\"Dongle\""}) {
        EXPECT_TRUE(
            dryRun.out.contains(QStringLiteral("Left alone xLights ") + QString::fromLatin1(alone)))
            << alone << "\n"
            << describe(dryRun);
    }
    EXPECT_EQ(leftState()["NumNodes"], before["NumNodes"]);
    const ToolRun sheetBefore = glintra({"xlights", "ports", folder.path(), "10.77.0.61"});
    EXPECT_EQ(sheetBefore.exitCode, 1) << describe(sheetBefore);

    const ToolRun import = glintra({"xlights", "import", folder.path(), "--yes"});
    ASSERT_EQ(import.exitCode, 0) << describe(import);
    EXPECT_EQ(import.out.count("Configured and verified "), 1) << describe(import);

    // The simulator holds what the show asks, output by output.
    const QJsonObject after = leftState();
    EXPECT_EQ(after["SimpleConfig"].toInt() & 1, 0);
    EXPECT_EQ(firstOf(after["NumNodes"], 10), numbers({120, 50, 50, 50, 50, 100, 0, 170, 60, 170}));
    EXPECT_EQ(firstOf(after["AdvUniv"], 10), numbers({1, 2, 2, 2, 2, 7, 7, 8, 9, 10}));
    EXPECT_EQ(firstOf(after["AdvChan"], 10), numbers({1, 1, 151, 301, 451, 1, 1, 1, 1, 1}));
    EXPECT_EQ(firstOf(after["AdvNull"], 3), numbers({2, 0, 0}));
    EXPECT_EQ(firstOf(after["AdvReverse"], 3), numbers({1, 0, 0}));
    // G-R-B, R-G-B on the tree's four outputs, B-R-G: indices in the list of colour orders.
    EXPECT_EQ(firstOf(after["AdvRgbOrder"], 6), numbers({2, 0, 0, 0, 0, 3}));

    // The port sheet now finds nothing to say, and a second import nothing to send.
    const ToolRun sheet = glintra({"xlights", "ports", folder.path(), "10.77.0.61"});
    EXPECT_EQ(sheet.exitCode, 0) << describe(sheet);
    const ToolRun again =
        glintra({"xlights", "import", folder.path() + "/xlights_networks.xml", "--dry-run"});
    EXPECT_TRUE(again.out.contains("Unchanged Glintra 16 MkII \"Left\"")) << describe(again);
}

TEST(CliXLightsShowImport, AShowTheControllerCannotTakeIsRefusedAndNothingIsSent) {
    QTemporaryDir folder;
    writeShow(folder.path());
    QFile models(folder.path() + "/xlights_rgbeffects.xml");
    ASSERT_TRUE(models.open(QIODevice::ReadOnly));
    QByteArray text = models.readAll();
    models.close();
    // Star moves to output 17 of a controller with 16.
    text.replace(R"(<ControllerConnection Port="6")", R"(<ControllerConnection Port="17")");
    writeFile(folder.path() + "/xlights_rgbeffects.xml", text);
    const QJsonObject before = leftState();

    const ToolRun run = glintra({"xlights", "import", folder.path(), "--yes"});
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(
        run.out.contains("Refused xLights \"Left A + Left B\" (10.77.0.61) for Glintra 16 "
                         "MkII \"Left\" at 10.77.0.61 (02:47:4c:00:00:61): the show "
                         "puts models on output 17, the controller has 16 outputs"))
        << describe(run);
    EXPECT_EQ(leftState()["NumNodes"], before["NumNodes"]);

    // A models file that cannot be read stops everything before any controller is asked.
    writeFile(folder.path() + "/xlights_rgbeffects.xml", "<xrgb><models><model name=");
    const ToolRun broken = glintra({"xlights", "import", folder.path(), "--yes"});
    EXPECT_EQ(broken.exitCode, 1) << describe(broken);
    EXPECT_TRUE(broken.err.contains("xlights_rgbeffects.xml")) << describe(broken);
    EXPECT_TRUE(broken.err.contains("nothing sent")) << describe(broken);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
