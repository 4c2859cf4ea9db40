// The xLights models file reader over a small show written here in the layout xLights saves
// (xrgb root, models, model elements with a ControllerConnection child), and on real files.
#include "link/show/XLightsModelsFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace glintra::show {
namespace {

// Four model elements under models are expected to be read. Mega Tree uses the current lower-case
// ControllerConnection spellings plus attributes no field holds. Roof uses the older capitalised
// spellings. Snowflake is inactive with no connection, and Broken holds values that are not
// numbers. The notAModel element, the model under view_objects, settings and modelGroups are all
// expected to be passed over.
const char* const kShow = R"(<?xml version="1.0" encoding="UTF-8"?>
<xrgb>
  <settings><setting name="previewWidth" value="1280"/></settings>
  <models>
    <model DisplayAs="Tree 360" StringType="GRB Nodes" name="Mega Tree" parm1="16" parm2="100"
           parm3="2" StartChannel="!Stage:1" Controller="Stage" LayoutGroup="Default"
           Antialias="1" NewInFutureVersions="yes" versionNumber="8">
      <ControllerConnection Port="3" Protocol="ws2811" SmartRemote="2" colorOrder="GRB"
                            reverse="1" groupCount="2" brightness="80" gamma="2.2" zigZag="5"
                            nullNodes="1" endNullNodes="2" Future="x"/>
      <faceInfo Name="Face1" Type="NodeRange"/>
      <subModel name="Top" layout="horizontal" type="ranges" line0="1-10"/>
    </model>
    <model DisplayAs="Poly Line" name="Roof &amp; Eaves" parm1="1" parm2="7" parm3="1"
           StartChannel=">Mega Tree:1" ModelChain=">Mega Tree" NumPoints="3" IndivSegs="1"
           Seg1="10" Seg2="5" DropPattern="2,3" StringType="Superstring"
           SuperStringColour0="#FF0000" SuperStringColour1="#00FF00" SuperStringColour3="#0000FF">
      <ControllerConnection Port="3" Protocol="ws2811" Reverse="0" ZigZag="1" Brightness="70"/>
    </model>
    <model DisplayAs="Custom" name="Snowflake" parm1="3" parm2="2" CustomModel="1,,2;3,,"
           CustomModelCompressed="1,0,0;2,0,2;3,1,0" Active="0"/>
    <model DisplayAs="Single Line" name="Broken" parm1="two" parm2="99999999999">
      <ControllerConnection Port="x"/>
    </model>
    <notAModel name="ignored"/>
  </models>
  <modelGroups><modelGroup name="All" models="Mega Tree,Snowflake"/></modelGroups>
  <view_objects><model DisplayAs="Ruler" name="not a prop"/></view_objects>
</xrgb>
)";

TEST(XLightsModelsReader, ReadsEveryModelUnderModels) {
    const ModelsReadResult read = parseModels(QByteArray(kShow));
    ASSERT_TRUE(read.file.has_value()) << read.error.toStdString();
    const std::vector<XModel>& models = read.file->models;
    // Four, not six: only model elements directly under models count.
    ASSERT_EQ(models.size(), 4u);

    const XModel& tree = models[0];
    EXPECT_EQ(tree.name, "Mega Tree");
    EXPECT_EQ(tree.displayAs, "Tree 360");
    EXPECT_EQ(tree.parm1, 16);
    EXPECT_EQ(tree.parm2, 100);
    EXPECT_EQ(tree.parm3, 2);
    EXPECT_EQ(tree.stringType, "GRB Nodes");
    EXPECT_EQ(tree.startChannel, "!Stage:1");
    EXPECT_EQ(tree.controller, "Stage");
    EXPECT_TRUE(tree.active);
    EXPECT_TRUE(tree.problems.empty());
    // Compared as one value against a connection set from the listed attributes. Future has no
    // field of its own, and faceInfo and subModel do not affect the connection.
    XControllerConnection port;
    port.protocol = "ws2811";
    port.port = 3;
    port.smartRemote = 2;
    port.colorOrder = "GRB";
    port.reverse = 1;
    port.groupCount = 2;
    port.brightness = 80;
    port.gamma = 2.2;
    port.zigZag = 5;
    port.startNulls = 1;
    port.endNulls = 2;
    EXPECT_EQ(tree.connection, port);

    const XModel& roof = models[1];
    // The attribute's &amp; comes back as a plain ampersand.
    EXPECT_EQ(roof.name, "Roof & Eaves");
    EXPECT_EQ(roof.modelChain, ">Mega Tree");
    EXPECT_EQ(roof.numPoints, 3);
    EXPECT_TRUE(roof.individualSegments);
    // Seg1 and Seg2 become keys 0 and 1, so a one-based attribute number maps to a zero-based key.
    EXPECT_EQ(roof.segments, (std::map<int64_t, int64_t>{{0, 10}, {1, 5}}));
    EXPECT_EQ(roof.dropPattern, "2,3");
    EXPECT_EQ(roof.superStringColours, 2);  // colour 2 is missing: 3 does not count
    ASSERT_TRUE(roof.connection.has_value());
    EXPECT_EQ(roof.connection->reverse, 0);  // the older capitalised spellings
    EXPECT_EQ(roof.connection->zigZag, 1);
    EXPECT_EQ(roof.connection->brightness, 70);
    // Absent connection attributes stay nullopt instead of taking a default, unlike startChannel
    // and stringType on the model.
    EXPECT_EQ(roof.connection->colorOrder, std::nullopt);
    EXPECT_EQ(roof.connection->startNulls, std::nullopt);

    const XModel& flake = models[2];
    EXPECT_EQ(flake.customModel, "1,,2;3,,");
    EXPECT_EQ(flake.customModelCompressed, "1,0,0;2,0,2;3,1,0");
    EXPECT_FALSE(flake.active);
    EXPECT_EQ(flake.startChannel, "1");  // xLights' default
    // Snowflake has no StringType, and it is expected to read as RGB Nodes.
    EXPECT_EQ(flake.stringType, "RGB Nodes");
    EXPECT_FALSE(flake.connection.has_value());

    const XModel& broken = models[3];
    // parm1="two" and parm2="99999999999" both read as absent. The three problems come in
    // attribute order, parm1, parm2, then the connection's Port, and only the first and last
    // wordings are checked.
    EXPECT_EQ(broken.parm1, std::nullopt);
    EXPECT_EQ(broken.parm2, std::nullopt);
    ASSERT_EQ(broken.problems.size(), 3u);
    EXPECT_EQ(broken.problems[0], "attribute parm1 is not a whole number (\"two\")");
    EXPECT_EQ(broken.problems[2],
              "ControllerConnection: attribute Port is not a whole number (\"x\")");
    EXPECT_EQ(broken.line, 22);
}

// Newer xLights names each size after what it means; older files have only the parms, and a
// file written between the two may hold both.
const char* const kNamedSizes = R"(<xrgb><models>
  <model DisplayAs="Horiz Matrix" name="Matrix" NumStrings="16" NodesPerString="100"
         StrandsPerString="2" parm1="1" parm2="1" parm3="1"/>
  <model DisplayAs="Tree" name="Tree" NumStrings="8" NodesPerString="50" parm3="4"/>
  <model DisplayAs="Arches" name="Arches" NumArches="4" NodesPerArch="25" LightsPerNode="3"/>
  <model DisplayAs="Candy Canes" name="Canes" NumCanes="3" NodesPerCane="18"/>
  <model DisplayAs="Spinner" name="Spinner" NumStrings="2" NodesPerArm="10" ArmsPerString="6"/>
  <model DisplayAs="Window Frame" name="Window" TopNodes="20" SideNodes="15" BottomNodes="18"/>
  <model DisplayAs="Star" name="Star" NumStrings="1" NodesPerString="100" StarPoints="6"/>
  <model DisplayAs="Custom" name="Custom" CustomWidth="30" CustomHeight="20" CustomStrings="3"/>
  <model DisplayAs="Poly Line" name="Poly" NodesPerString="120" PolyStrings="2" parm1="7"/>
  <model DisplayAs="DmxMovingHeadAdv" name="Head" DmxChannelCount="16"/>
  <model DisplayAs="Single Line" name="Old" parm1="2" parm2="50" NumArches="9"/>
  <model DisplayAs="Single Line" name="Bad" NumStrings="many" parm1="2"/>
</models></xrgb>)";

// Each DisplayAs maps its own named attributes onto parm1 to parm3, or onto stringCount for
// CustomStrings and PolyStrings. A parm attribute is used only where no named size replaces it, as
// Tree's parm3="4" and Poly's parm1="7" show.
TEST(XLightsModelsReader, ReadsNamedSizesAndTheirParmsWhenAbsent) {
    const ModelsReadResult read = parseModels(QByteArray(kNamedSizes));
    ASSERT_TRUE(read.file.has_value()) << read.error.toStdString();
    using Size = std::optional<int64_t>;
    const struct {
        const char* name;
        Size parm1, parm2, parm3;
        // Expected stringCount, set in this text only by Custom's CustomStrings and Poly Line's
        // PolyStrings.
        Size strings;
    } expected[] = {
        {"Matrix", 16, 100, 2, {}},  // the named sizes win over the parms beside them
        {"Tree", 8, 50, 4, {}},     {"Arches", 4, 25, 3, {}},   {"Canes", 3, 18, {}, {}},
        {"Spinner", 2, 10, 6, {}},  {"Window", 20, 15, 18, {}}, {"Star", 1, 100, 6, {}},
        {"Custom", 30, 20, {}, 3},  {"Poly", 7, 120, {}, 2},    {"Head", 16, {}, {}, {}},
        {"Old", 2, 50, {}, {}},  // another type's name is not this type's size
        {"Bad", {}, {}, {}, {}},
    };
    const std::vector<XModel>& models = read.file->models;
    ASSERT_EQ(models.size(), std::size(expected));
    for (std::size_t i = 0; i < models.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(models[i].name, expected[i].name);
        EXPECT_EQ(models[i].parm1, expected[i].parm1);
        EXPECT_EQ(models[i].parm2, expected[i].parm2);
        EXPECT_EQ(models[i].parm3, expected[i].parm3);
        EXPECT_EQ(models[i].stringCount, expected[i].strings);
        // A named size that is not a number gives a problem and leaves parm1 empty instead of
        // falling back to the parm1="2" beside it, so only Bad expects problems.
        EXPECT_EQ(models[i].problems.empty(), std::string(expected[i].name) != "Bad");
    }
    ASSERT_EQ(models.back().problems.size(), 1u);
    EXPECT_EQ(models.back().problems[0], "attribute NumStrings is not a whole number (\"many\")");
}

// Advanced="1" turns StringN attributes into per-string start channels. The connection's
// SRMaxCascade, SRCascadeOnPort and ts attributes become the cascade settings and the
// strings-per-output count.
TEST(XLightsModelsReader, ReadsEachStringsStartAndHowStringsSpreadOverOutputs) {
    const ModelsReadResult read = parseModels(QByteArray(R"(<xrgb><models>
  <model DisplayAs="Arches" name="Spread" parm1="3" parm2="10" Advanced="1"
         String1="!Stage:1" String3=" >Tree:1 " String0="x" StringType="RGB Nodes" Strings="2">
    <ControllerConnection Port="3" SmartRemote="1" SRMaxCascade="2" SRCascadeOnPort="TRUE"
                          ts="2"/>
  </model>
  <model DisplayAs="Custom" name="Old custom" CustomStrings="2" String1="1" String2="41">
    <ControllerConnection Port="1" SRCascadeOnPort="FALSE"/>
  </model>
</models></xrgb>)"));
    ASSERT_TRUE(read.file.has_value()) << read.error.toStdString();
    const XModel& spread = read.file->models[0];
    EXPECT_TRUE(spread.individualStartChannels);
    // String1 and String3 land at keys 0 and 2, and String3's surrounding spaces are kept as
    // written. String0 would map below zero; it gets no entry and, as the check below shows,
    // raises no problem.
    EXPECT_EQ(spread.stringStartChannels,
              (std::map<int64_t, std::string>{{0, "!Stage:1"}, {2, " >Tree:1 "}}));
    ASSERT_TRUE(spread.connection.has_value());
    EXPECT_EQ(spread.connection->smartRemoteMaxCascade, 2);
    EXPECT_TRUE(spread.connection->smartRemoteCascadeOnPort);
    // ts="2" is what is read as stringsPerOutput.
    EXPECT_EQ(spread.connection->stringsPerOutput, 2);
    EXPECT_TRUE(spread.problems.empty());

    // Without Advanced="1" the String attributes are not start channels (old custom models
    // kept their strings' start nodes under the same names).
    const XModel& custom = read.file->models[1];
    EXPECT_FALSE(custom.individualStartChannels);
    EXPECT_TRUE(custom.stringStartChannels.empty());
    ASSERT_TRUE(custom.connection.has_value());
    // Without SRMaxCascade the cascade is expected to be 1, while stringsPerOutput without ts
    // stays nullopt; SRCascadeOnPort="FALSE" reads as false.
    EXPECT_EQ(custom.connection->smartRemoteMaxCascade, 1);
    EXPECT_FALSE(custom.connection->smartRemoteCascadeOnPort);
    EXPECT_EQ(custom.connection->stringsPerOutput, std::nullopt);
}

// Each case must give no file and an error containing its fragment. The cut cases are taken from
// kShow, so everything before the cut is valid.
TEST(XLightsModelsReader, RefusesWhatIsNotAWholeModelsFile) {
    const QByteArray show(kShow);
    const struct {
        const char* name;
        QByteArray text;
        const char* says;
    } cases[] = {
        {"cut short inside a model", show.left(show.indexOf("<model DisplayAs=\"Custom\"") + 30),
         "cut short"},
        {"cut short before the root closes", show.left(show.indexOf("</xrgb>")), "cut short"},
        {"not XML", "DisplayAs,name,parm1\nArches,Arch,4\n", "not an XML file"},
        {"empty", "  \n", "empty"},
        {"another root", "<Networks><Controller/></Networks>", "not <xrgb>"},
        {"broken XML", "<xrgb><models><model name=\"a></models></xrgb>", "not well-formed"},
        {"binary", QByteArray("\x00\x01\x02<xrgb>", 9), "not an XML file"},
    };
    // The first cut keeps 30 bytes from the start of the Custom model's tag, ending inside that
    // start tag. The binary case is built with an explicit length of 9 so its leading NUL stays
    // in, and it is refused though <xrgb> follows. Whitespace alone counts as empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelsReadResult read = parseModels(c.text);
        EXPECT_FALSE(read.file.has_value());
        EXPECT_TRUE(read.error.contains(QLatin1String(c.says))) << read.error.toStdString();
    }
}

// Writes kShow to a temporary file and reads it back, then checks the errors for a path that does
// not exist and for a folder.
TEST(XLightsModelsReader, ReadsARealFileAndNamesItWhenRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("xlights_rgbeffects.xml"));
    QFile out(good);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(kShow);
    out.close();
    const ModelsReadResult read = readModelsFile(good);
    ASSERT_TRUE(read.file.has_value()) << read.error.toStdString();
    EXPECT_EQ(read.file->models.size(), 4u);

    const ModelsReadResult missing = readModelsFile(dir.filePath(QStringLiteral("none.xml")));
    EXPECT_FALSE(missing.file.has_value());
    // The missing-file error opens with "Cannot read ", and a folder's error is expected to say
    // that it is a folder.
    EXPECT_TRUE(missing.error.startsWith(QStringLiteral("Cannot read ")))
        << missing.error.toStdString();

    const ModelsReadResult folder = readModelsFile(dir.path());
    EXPECT_FALSE(folder.file.has_value());
    EXPECT_TRUE(folder.error.contains(QLatin1String("folder"))) << folder.error.toStdString();
}

}  // namespace
}  // namespace glintra::show
