// glintra xlights ports against glintra-sim's xLights fleet (fleets/xlights.json): a show whose
// models sit on the outputs of Left (10.77.0.61, 16 outputs of 170 pixels from universe 1, one
// universe each) and Centre (10.77.0.62, 4 outputs of 170 pixels from universe 17).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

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

QByteArray controllerXml(int id, const char* name, const char* ip, int firstUniverse, int count) {
    QByteArray xml = QStringLiteral(R"(  <Controller Id="%1" Name="%2" Type="Ethernet" IP="%3" )"
                                    R"(Protocol="E131" ActiveState="Active">)")
                         .arg(id)
                         .arg(name, ip)
                         .toUtf8() +
                     "\n";
    for (int u = firstUniverse; u < firstUniverse + count; ++u) {
        xml += QStringLiteral(R"(    <network NetworkType="E131" ComPort="%1" BaudRate="%2" )"
                              R"(MaxChannels="510"/>)")
                   .arg(ip)
                   .arg(u)
                   .toUtf8() +
               "\n";
    }
    return xml + "  </Controller>\n";
}

// Left's two outputs as the controller has them; Centre's first output 300 pixels long (the
// controller drives 170) and so its second starting in the middle of universe 18.
void writeShow(const QString& folder) {
    writeFile(folder + "/xlights_networks.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Networks computer=\"show\">\n" +
                  controllerXml(1, "Left", "10.77.0.61", 1, 16) +
                  controllerXml(2, "Centre", "10.77.0.62", 17, 4) + "</Networks>\n");
    writeFile(folder + "/xlights_rgbeffects.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<xrgb>
  <models>
    <model name="Gutter" DisplayAs="Single Line" parm1="1" parm2="100" StringType="RGB Nodes"
           StartChannel="!Left:1" Controller="Left">
      <ControllerConnection Port="1" Protocol="ws2811" colorOrder="GRB" reverse="1"/>
    </model>
    <model name="Eave" DisplayAs="Single Line" parm1="1" parm2="70" StringType="RGB Nodes"
           StartChannel="&gt;Gutter:1" Controller="Left">
      <ControllerConnection Port="1" Protocol="ws2811"/>
    </model>
    <model name="Door" DisplayAs="Single Line" parm1="1" parm2="170" StringType="RGB Nodes"
           StartChannel="!Left:511" Controller="Left">
      <ControllerConnection Port="2" Protocol="ws2811"/>
    </model>
    <model name="Hedge" DisplayAs="Single Line" parm1="1" parm2="300" StringType="RGB Nodes"
           StartChannel="!Centre:1" Controller="Centre">
      <ControllerConnection Port="1" Protocol="ws2811"/>
    </model>
    <model name="Path" DisplayAs="Single Line" parm1="1" parm2="170" StringType="RGB Nodes"
           StartChannel="!Centre:901" Controller="Centre">
      <ControllerConnection Port="2" Protocol="ws2811"/>
    </model>
    <model name="Mystery" DisplayAs="Not A Type" StartChannel="!Centre:2000" Controller="Centre">
      <ControllerConnection Port="3" Protocol="ws2811"/>
    </model>
  </models>
</xrgb>
)");
}

QStringList mismatchesOf(const QJsonObject& output) {
    QStringList texts;
    for (const QJsonValue& v : output["mismatches"].toArray()) texts << v.toString();
    return texts;
}

TEST(CliXLightsPorts, TheSheetShowsEachOutputAndEveryDifference) {
    QTemporaryDir folder;
    writeShow(folder.path());

    // Left as the show has it: exit 0.
    const ToolRun left = glintra({"xlights", "ports", folder.path(), "10.77.0.61", "--json"});
    ASSERT_EQ(left.exitCode, 0) << describe(left);
    EXPECT_TRUE(left.err.contains("Mystery")) << describe(left);
    const QJsonArray controllers =
        QJsonDocument::fromJson(left.out.toUtf8()).object()["controllers"].toArray();
    ASSERT_EQ(controllers.size(), 1) << describe(left);
    const QJsonObject sheet = controllers[0].toObject();
    EXPECT_EQ(sheet["xlightsName"].toString(), "Left");
    EXPECT_EQ(sheet["mac"].toString(), "02:47:4c:00:00:61");
    const QJsonArray outputs = sheet["outputs"].toArray();
    ASSERT_EQ(outputs.size(), 2) << describe(left);
    const QJsonObject first = outputs[0].toObject();
    EXPECT_EQ(first["output"].toInt(), 1);
    EXPECT_EQ(first["models"].toArray().size(), 2);
    EXPECT_EQ(first["models"][1]["name"].toString(), "Eave");
    EXPECT_EQ(first["models"][1]["startChannel"].toInt(), 301);
    EXPECT_EQ(first["showPixels"].toInt(), 170);
    EXPECT_EQ(first["colourOrder"].toString(), "G-R-B");
    EXPECT_EQ(first["reverse"], QJsonValue(true));
    EXPECT_EQ(first["controllerPixels"].toInt(), 170);
    const QJsonObject second = outputs[1].toObject();
    EXPECT_EQ(second["startUniverse"].toInt(), 2);
    EXPECT_EQ(second["startChannel"].toInt(), 1);
    EXPECT_EQ(second["controllerStartUniverse"].toInt(), 2);
    EXPECT_EQ(second["colourOrder"], QJsonValue());
    EXPECT_EQ(mismatchesOf(first) + mismatchesOf(second), QStringList());

    // Centre differs from the show: exit 1, each difference in words.
    const ToolRun centre = glintra(
        {"xlights", "ports", folder.path() + "/xlights_networks.xml", "10.77.0.62", "--json"});
    ASSERT_EQ(centre.exitCode, 1) << describe(centre);
    const QJsonArray centreOutputs = QJsonDocument::fromJson(centre.out.toUtf8())
                                         .object()["controllers"][0]["outputs"]
                                         .toArray();
    ASSERT_EQ(centreOutputs.size(), 2) << describe(centre);
    EXPECT_EQ(mismatchesOf(centreOutputs[0].toObject()),
              QStringList{"the show has 300 pixels here, the output drives 170: the last 130 "
                          "stay dark"});
    EXPECT_EQ(mismatchesOf(centreOutputs[1].toObject()),
              QStringList{"the show starts this output at 18/391, the controller at 18/1"});
}

TEST(CliXLightsPorts, UsageAndUnreadableShowsAreRefused) {
    QTemporaryDir folder;
    writeShow(folder.path());
    const ToolRun both = glintra({"xlights", "ports", folder.path(), "--json", "--csv"});
    EXPECT_EQ(both.exitCode, 2) << describe(both);
    const ToolRun none = glintra({"xlights", "ports"});
    EXPECT_EQ(none.exitCode, 2) << describe(none);
    QFile::remove(folder.path() + "/xlights_rgbeffects.xml");
    const ToolRun noModels = glintra({"xlights", "ports", folder.path()});
    EXPECT_EQ(noModels.exitCode, 1) << describe(noModels);
    EXPECT_TRUE(noModels.err.contains("xlights_rgbeffects.xml")) << describe(noModels);
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("XDG_CONFIG_HOME", qgetenv("GLINTRA_WORK_DIR") + "/config");
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
