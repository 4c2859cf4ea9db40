// The xLights networks reader over texts written from xLights' own save and load code (its
// OutputManager, Controller, ControllerEthernet, Output, IPOutput and E131Output), and the
// writers on real files.
#include "link/show/XLightsFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace glintra::show {
namespace {

// Builds a whole networks file around a body: the XML declaration, a Networks root with computer
// and GlobalFPPProxy attributes, the body pasted in unchecked, then the closing tag. A body with
// mismatched tags therefore gives a malformed file, which one refusal case relies on.
QByteArray networks(const char* body) {
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Networks computer=\"show-pc\" "
               "GlobalFPPProxy=\"\">\n") +
           body + "</Networks>\n";
}

// One controller as the table expects it: name, type, ip, protocol, active, universes, problem.
struct Expected {
    // Compared as plain strings. ip is expected empty where the reader finds none, as for serial
    // controllers and the NULL network. protocol is expected empty when the Controller has no
    // Protocol attribute.
    std::string name, type, ip, protocol;
    // In these cases false is expected only for ActiveState="Inactive", the old Active="0" flag,
    // and an older-layout run made of a single Enabled="No" network; "xLights Only" and a missing
    // state both read as active.
    bool active;
    // Each pair is a universe number from a network's BaudRate and a channel count from its
    // MaxChannels: BaudRate="291" with MaxChannels="512" is expected as {291, 512}, and a serial
    // BaudRate="250000" as {250000, 512}.
    std::vector<XUniverse> universes;
    // Empty when the controller was read whole. Otherwise the controller still appears with the
    // universes read before the fault, so "Bad" keeps {1, 510} from its first network while its
    // second, BaudRate="two", gives the problem text.
    std::string problem;
};

// Each case is parsed from bytes by parseNetworks; the result's layout flag, note count and every
// controller, in file order, are then checked field by field.
TEST(XLightsReader, ReadsTheCurrentAndTheOlderLayout) {
    const struct {
        const char* name;
        QByteArray text;
        // Expected true when network elements sit directly under Networks instead of inside
        // Controller elements; the reader then groups them into controllers itself, named from
        // Description or "Unnamed".
        bool olderLayout;
        // Grouping in the older case: NumUniverses="3" at BaudRate 1 gives universes 1 to 3, and
        // the Enabled="No" network at the same ComPort with BaudRate 4 extends that run, so Tree
        // gets 1 to 4 and stays active. BaudRate 9 leaves a gap after 4 and starts a new Unnamed
        // controller. A Controller nested in an unknown element is expected to be skipped.
        std::vector<Expected> controllers;
        // Only the E131 network with MaxChannels="600" expects a note, as it is read as 512; DDP's
        // 27448 and OPC's 600 are expected unchanged with no note.
        std::size_t notes;
    } cases[] = {
        {"current layout, cumulative universes and an Art-Net number",
         networks(
             R"(  <Controller Id="1" Name="Stage" Description="" Type="Ethernet" Vendor="" Model="" Variant="" AutoSize="0" ActiveState="Active" AutoLayout="1" AutoUpload="0" SuppressDuplicates="0" IP="10.77.0.41" Protocol="E131" FPPProxy="" Priority="100">
    <network ComPort="10.77.0.41" BaudRate="1" NetworkType="E131" MaxChannels="510"/>
    <network ComPort="10.77.0.41" BaudRate="2" NetworkType="E131" MaxChannels="510"/>
    <network ComPort="10.77.0.41" BaudRate="3" NetworkType="E131" MaxChannels="300"/>
  </Controller>
  <Controller Id="2" Name="Porch" Type="Ethernet" IP="10.77.0.42" Protocol="ArtNet" ActiveState="xLights Only">
    <network ComPort="10.77.0.42" BaudRate="291" NetworkType="ArtNet" MaxChannels="512"/>
  </Controller>
  <testpreset name="all"><channel start="1"/></testpreset>
)"),
         false,
         {{"Stage", "Ethernet", "10.77.0.41", "E131", true, {{1, 510}, {2, 510}, {3, 300}}, ""},
          {"Porch", "Ethernet", "10.77.0.42", "ArtNet", true, {{291, 512}}, ""}},
         0},
        {"MaxChannels above 512 reads as 512, with a note",
         networks(
             R"(<Controller Name="Big" Type="Ethernet" IP="10.0.0.1" Protocol="E131"><network BaudRate="7" MaxChannels="600"/></Controller>)"),
         false,
         {{"Big", "Ethernet", "10.0.0.1", "E131", true, {{7, 512}}, ""}},
         1},
        {"what real show files hold: xLights Only, Id -1, suppressframes, attributes not read "
         "here, MULTICAST, DDP's whole channel count in one network, a serial controller",
         networks(R"(  <e131sync universe="64001"/>
  <suppressframes frames="10"/>
  <Controller Id="-1" Name="Yard" Description="" Type="Ethernet" Vendor="Falcon" Model="F16V3" Variant="" AutoSize="0" DefaultBrightnessUnderFullControl="100" ActiveState="xLights Only" AutoLayout="1" AutoUpload="0" SuppressDuplicates="0" Monitor="1" ForceLocalIP="192.168.1.10" UPS="1" Version="2" FromBase="0" IP="10.77.0.41" Protocol="E131" FPPProxy="" Priority="100">
    <network ComPort="10.77.0.41" BaudRate="1" NetworkType="E131" MaxChannels="510" Priority="100"/>
  </Controller>
  <Controller Id="3" Name="Sky" Type="Ethernet" ActiveState="Active" IP="MULTICAST" Protocol="E131">
    <network ComPort="MULTICAST" BaudRate="7" NetworkType="E131" MaxChannels="512"/>
  </Controller>
  <Controller Id="4" Name="Falcon" Type="Ethernet" ActiveState="Active" IP="10.77.0.50" Protocol="DDP">
    <network ComPort="10.77.0.50" BaudRate="4" NetworkType="DDP" MaxChannels="27448" KeepChannelNumbers="1" ChannelsPerPacket="1440"/>
  </Controller>
  <Controller Id="5" Name="Dongle" Type="Serial" Port="COM3" Speed="250000" Protocol="DMX" ActiveState="Active">
    <network ComPort="COM3" BaudRate="250000" NetworkType="DMX" MaxChannels="512"/>
  </Controller>
)"),
         false,
         {{"Yard", "Ethernet", "10.77.0.41", "E131", true, {{1, 510}}, ""},
          {"Sky", "Ethernet", "MULTICAST", "E131", true, {{7, 512}}, ""},
          {"Falcon", "Ethernet", "10.77.0.50", "DDP", true, {{4, 27448}}, ""},
          {"Dongle", "Serial", "", "DMX", true, {{250000, 512}}, ""}},
         0},
        {"unknown controller types and elements, inactive controllers",
         networks(
             R"(<Controller Name="Dongle" Type="Serial" ComPort="/dev/ttyUSB0"><network NetworkType="DMX" BaudRate="250000" MaxChannels="512"/></Controller>
<Unknown><Controller Name="nested, ignored"/></Unknown>
<Controller Name="Off" Type="Ethernet" IP="10.0.0.2" Protocol="E131" ActiveState="Inactive"><other/><network BaudRate="4" MaxChannels="510"/></Controller>
<Controller Name="Old flag" Type="Ethernet" IP="10.0.0.3" Protocol="E131" Active="0"/>
)"),
         false,
         {{"Dongle", "Serial", "", "", true, {{250000, 512}}, ""},
          {"Off", "Ethernet", "10.0.0.2", "E131", false, {{4, 510}}, ""},
          {"Old flag", "Ethernet", "10.0.0.3", "E131", false, {}, ""}},
         0},
        {"missing and non-numeric attributes refuse that controller only",
         networks(R"(<Controller Name="No IP" Type="Ethernet" Protocol="E131"/>
<Controller Name="Bad" Type="Ethernet" IP="10.0.0.4" Protocol="E131"><network BaudRate="1" MaxChannels="510"/><network BaudRate="two" MaxChannels="510"/></Controller>
<Controller Name="No size" Type="Ethernet" IP="10.0.0.5" Protocol="E131"><network BaudRate="1"/></Controller>
<Controller Name="Good" Type="Ethernet" IP="10.0.0.6" Protocol="E131"><network BaudRate="9" MaxChannels="510"/></Controller>
)"),
         false,
         {{"No IP", "Ethernet", "", "E131", true, {}, "attribute IP is missing"},
          {"Bad",
           "Ethernet",
           "10.0.0.4",
           "E131",
           true,
           {{1, 510}},
           "network 2: attribute BaudRate is not a number (\"two\")"},
          {"No size",
           "Ethernet",
           "10.0.0.5",
           "E131",
           true,
           {},
           "network 1: attribute MaxChannels is missing"},
          {"Good", "Ethernet", "10.0.0.6", "E131", true, {{9, 510}}, ""}},
         0},
        {"older layout: NumUniverses, runs split by address and gaps, disabled networks",
         networks(
             R"(<network NetworkType="E131" ComPort="10.0.0.7" BaudRate="1" MaxChannels="510" NumUniverses="3" Description="Tree"/>
<network NetworkType="E131" ComPort="10.0.0.7" BaudRate="4" MaxChannels="510" Enabled="No"/>
<network NetworkType="E131" ComPort="10.0.0.7" BaudRate="9" MaxChannels="510"/>
<network NetworkType="ArtNet" ComPort="10.0.0.8" BaudRate="0" MaxChannels="512" Enabled="No"/>
<network NetworkType="NULL" BaudRate="1" MaxChannels="100"/>
<e131sync universe="7000"/>
<network NetworkType="DDP" ComPort="10.0.0.9" BaudRate="1" MaxChannels="27448"/>
<network NetworkType="OPC" ComPort="10.0.0.10" BaudRate="1" MaxChannels="600"/>
)"),
         true,
         {{"Tree",
           "Ethernet",
           "10.0.0.7",
           "E131",
           true,
           {{1, 510}, {2, 510}, {3, 510}, {4, 510}},
           ""},
          {"Unnamed", "Ethernet", "10.0.0.7", "E131", true, {{9, 510}}, ""},
          {"Unnamed", "Ethernet", "10.0.0.8", "ArtNet", false, {{0, 512}}, ""},
          {"Unnamed", "Null", "", "NULL", true, {{1, 100}}, ""},
          {"Unnamed", "Ethernet", "10.0.0.9", "DDP", true, {{1, 27448}}, ""},
          {"Unnamed", "Ethernet", "10.0.0.10", "OPC", true, {{1, 600}}, ""}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NetworksReadResult read = parseNetworks(c.text);
        // ASSERT returns from the whole test, so a failed read also stops the remaining cases; the
        // reader's error is printed with it.
        ASSERT_TRUE(read.file) << read.error.toStdString();
        EXPECT_EQ(read.file->olderLayout, c.olderLayout);
        EXPECT_EQ(read.file->notes.size(), c.notes);
        // Checked before the loop indexes the parsed controllers, which would run out of range if
        // fewer were read.
        ASSERT_EQ(read.file->controllers.size(), c.controllers.size());
        for (std::size_t i = 0; i < c.controllers.size(); ++i) {
            const XController& got = read.file->controllers[i];
            const Expected& want = c.controllers[i];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(got.name, want.name);
            EXPECT_EQ(got.type, want.type);
            EXPECT_EQ(got.ip, want.ip);
            EXPECT_EQ(got.protocol, want.protocol);
            EXPECT_EQ(got.active, want.active);
            // Compares the whole list with order, so a missing, extra or reordered universe fails.
            EXPECT_EQ(got.universes, want.universes);
            EXPECT_EQ(got.problem, want.problem);
        }
    }
}

TEST(XLightsReader, RefusesWhatIsNotAWholeNetworksFile) {
    // The base for the truncated cases: 87 bytes of declaration and root tag, then one Controller.
    // whole.left(120) ends 33 bytes into the Controller start tag, inside its Type value; dropping
    // the last 30 bytes ends inside the network's MaxChannels value, before either closing tag.
    const QByteArray whole = networks(
        R"(<Controller Name="A" Type="Ethernet" IP="10.0.0.1" Protocol="E131"><network BaudRate="1" MaxChannels="510"/></Controller>)");
    const struct {
        const char* name;
        QByteArray text;
        // A fragment matched with contains, so the reader's message may carry more text around it.
        const char* error;
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"not XML", "Controller,Start,End\nStage,1,510\n", "it is not an XML file"},
        {"cut short", whole.left(whole.size() - 30), "it was cut short"},
        {"cut in a tag", whole.left(120), "it was cut short"},
        {"mismatched tags", networks("<Controller></Network>"), "it is not well-formed XML"},
        {"another root", "<rss><channel/></rss>", "its root element is <rss>, not <Networks>"},
        {"garbage after the root", whole + "<Networks/>", "it is not well-formed XML"},
        {"NumUniverses adding up past any show",
         networks(
             R"(<network NetworkType="E131" ComPort="10.0.0.1" BaudRate="1" MaxChannels="510" NumUniverses="64000"/>
<network NetworkType="E131" ComPort="10.0.0.2" BaudRate="1" MaxChannels="510" NumUniverses="64000"/>
<network NetworkType="E131" ComPort="10.0.0.3" BaudRate="1" MaxChannels="510" NumUniverses="64000"/>
<network NetworkType="E131" ComPort="10.0.0.4" BaudRate="1" MaxChannels="510" NumUniverses="64000"/>
)"),
         "its NumUniverses add up to more than 200000 universes"},
    };
    // In the NumUniverses case each network alone stays under the limit, but 4 × 64000 = 256000
    // universes exceed 200000, so the file as a whole is refused. The garbage case adds a second
    // Networks root after the first has closed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NetworksReadResult read = parseNetworks(c.text);
        EXPECT_FALSE(read.file);
        EXPECT_TRUE(read.error.contains(QString::fromLatin1(c.error))) << read.error.toStdString();
    }
    // The undamaged text parses, so each refusal above comes from its damage alone.
    EXPECT_TRUE(parseNetworks(whole).file);
}

TEST(XLightsReader, AHugeFileIsRefusedBeforeItIsParsed) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("xlights_networks.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Resizing an empty file to one byte past kMaxNetworksFileBytes makes a file of that size
    // without writing any content; the error is expected to open with "Cannot read " and the path.
    ASSERT_TRUE(file.resize(kMaxNetworksFileBytes + 1));
    file.close();
    const NetworksReadResult read = readNetworksFile(path);
    EXPECT_FALSE(read.file);
    EXPECT_TRUE(read.error.startsWith(QStringLiteral("Cannot read ") + path))
        << read.error.toStdString();
}

// Builds a controller as an export would: Ethernet, E131, and universes 5 and 6 of 510 channels
// each, with the given id, name and ip. active is left at XController's default.
XController exported(std::string name, std::string ip, int64_t id) {
    XController c;
    c.id = id;
    c.name = std::move(name);
    c.type = "Ethernet";
    c.ip = std::move(ip);
    c.protocol = "E131";
    c.universes = {{5, 510}, {6, 510}};
    return c;
}

// Reads a whole file for byte comparison. A failed open is reported by EXPECT_TRUE, and the test
// goes on with whatever readAll returns.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(XLightsWriter, WritesAFileTheReaderReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("xlights_networks.xml"));
    // The first name holds <, & and double quotes, which must be escaped in the written attribute
    // and come back as the same characters.
    const XController controllers[] = {exported("Stage <1> & \"2\"", "10.0.0.1", 1),
                                       exported("Porch", "10.0.0.2", 2)};
    const NetworksWriteResult written = writeNetworksFile(path, controllers);
    ASSERT_TRUE(written.written) << written.error.toStdString();
    const NetworksReadResult read = readNetworksFile(path);
    ASSERT_TRUE(read.file) << read.error.toStdString();
    ASSERT_EQ(read.file->controllers.size(), 2u);
    EXPECT_EQ(read.file->controllers[0].name, "Stage <1> & \"2\"");
    EXPECT_EQ(read.file->controllers[0].universes, controllers[0].universes);
    EXPECT_EQ(read.file->controllers[1].id, 2);
    EXPECT_TRUE(read.file->controllers[1].active);
}

TEST(XLightsWriter, AMergeReplacesTheSameIpKeepsTheRestAndKeepsABackup) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("xlights_networks.xml"));
    const QByteArray before = networks(
        R"(  <Controller Id="1" Name="Old stage" Type="Ethernet" IP="10.0.0.1" Protocol="E131">
    <network ComPort="10.0.0.1" BaudRate="1" NetworkType="E131" MaxChannels="510"/>
  </Controller>
  <Controller Id="7" Name="Falcon" Type="Ethernet" IP="10.0.0.9" Protocol="DDP" Vendor="Falcon" Custom="kept">
    <network ComPort="10.0.0.9" BaudRate="1" NetworkType="DDP" MaxChannels="5000"/>
  </Controller>
  <network NetworkType="E131" ComPort="10.0.0.2" BaudRate="3" MaxChannels="510"/>
  <testpreset name="all"/>
)");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    const XController ours[] = {exported("Stage", "10.0.0.1", 2), exported("Porch", "10.0.0.2", 3)};
    // The path goes in twice, and the bytes already on disk go in as the current content; the
    // backup is expected to hold exactly those bytes.
    NetworksWriteResult merged = mergeNetworksFile(path, path, before, ours);
    ASSERT_TRUE(merged.written) << merged.error.toStdString();
    EXPECT_EQ(merged.backup, path + ".bak");
    EXPECT_EQ(contentOf(path + ".bak"), before);

    const QByteArray after = contentOf(path);
    // The unmatched controller's attributes must come out unchanged and in their order, as the two
    // adjacent attributes show.
    EXPECT_TRUE(after.contains(R"(Vendor="Falcon" Custom="kept")")) << after.toStdString();
    EXPECT_TRUE(after.contains("<testpreset name=\"all\"/>")) << after.toStdString();
    EXPECT_FALSE(after.contains("Old stage")) << after.toStdString();
    const NetworksReadResult read = parseNetworks(after);
    ASSERT_TRUE(read.file) << read.error.toStdString();
    std::vector<std::string> names;
    for (const XController& c : read.file->controllers) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Falcon", "Stage", "Porch"}));

    // A second merge keeps the first backup and makes another beside it.
    merged = mergeNetworksFile(path, path, after, ours);
    ASSERT_TRUE(merged.written);
    EXPECT_EQ(merged.backup, path + ".bak.2");
    EXPECT_EQ(contentOf(path + ".bak"), before);
}

// Real shows hold elements and attributes this program never writes: a merge copies them as
// they were, and a controller it replaces hands its own over to the one that replaces it.
TEST(XLightsWriter, AMergeKeepsEveryElementAndAttributeItDoesNotWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("xlights_networks.xml"));
    // Each entry must reappear byte for byte after the merge: root-level elements this program
    // never writes, a comment, an unknown element with nested text, and controllers whose IPs no
    // export shares.
    const QByteArray kept[] = {
        R"(<e131sync universe="64001"/>)",
        R"(<suppressframes frames="10"/>)",
        R"(<!-- the garage -->)",
        R"(<Controller Id="-1" Name="Yard" Type="Ethernet" ActiveState="xLights Only" Monitor="1" UPS="1" IP="10.0.0.7" Protocol="DDP">
    <network ComPort="10.0.0.7" BaudRate="1" NetworkType="DDP" MaxChannels="27448" KeepChannelNumbers="1"/>
  </Controller>)",
        R"(<Controller Id="5" Name="Dongle" Type="Serial" Port="COM3" Speed="250000">
    <network ComPort="COM3" BaudRate="250000" NetworkType="DMX" MaxChannels="512"/>
  </Controller>)",
        R"(<futurething mode="x"><inner depth="2">text</inner></futurething>)",
        R"(<testpreset name="all"><channel start="1"/></testpreset>)",
    };
    QByteArray body;
    // The multi-line controllers keep their inner indentation, which the byte comparisons below
    // include.
    for (const QByteArray& element : kept) body += "  " + element + "\n";
    body +=
        R"(  <Controller Id="2" Name="Old" Type="Ethernet" Vendor="Glintra" Monitor="1" ForceLocalIP="192.168.1.10" Version="2" FromBase="0" IP="10.0.0.1" Protocol="E131">
    <network ComPort="10.0.0.1" BaudRate="1" NetworkType="E131" MaxChannels="510"/>
  </Controller>
  <Controller Id="3" Name="Old too" Type="Ethernet" UPS="1" IP="10.0.0.1" Protocol="E131"/>
)";
    const QByteArray before = networks(body.constData());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    const XController ours[] = {exported("Stage", "10.0.0.1", 4)};
    const NetworksWriteResult merged = mergeNetworksFile(path, path, before, ours);
    ASSERT_TRUE(merged.written) << merged.error.toStdString();

    const QByteArray after = contentOf(path);
    for (const QByteArray& element : kept) {
        EXPECT_TRUE(after.contains(element)) << element.toStdString() << "\n"
                                             << after.toStdString();
    }
    // One search covers both replaced names, since "Old" is a prefix of "Old too".
    EXPECT_FALSE(after.contains("Old")) << after.toStdString();
    // The replaced controller's own attributes, on the controller that replaces it; what the
    // export writes (Vendor) is the export's.
    QXmlStreamReader xml(after);
    // Streams the merged file and inspects every start element whose Name is Stage, counting them.
    int stages = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.attributes().value("Name") != QLatin1String("Stage")) {
            continue;
        }
        ++stages;
        const QXmlStreamAttributes a = xml.attributes();
        // Monitor, ForceLocalIP, Version and FromBase are not written by the export, so these
        // values come from the first controller it replaced.
        EXPECT_EQ(a.value("Monitor").toString(), "1");
        EXPECT_EQ(a.value("ForceLocalIP").toString(), "192.168.1.10");
        EXPECT_EQ(a.value("Version").toString(), "2");
        EXPECT_EQ(a.value("FromBase").toString(), "0");
        // Vendor is among what the export writes, here nothing, so the replaced controller's value
        // is not carried over.
        EXPECT_EQ(a.value("Vendor").toString(), "");
        EXPECT_FALSE(a.hasAttribute("UPS"));  // only the first controller at the IP hands over
        // The export's id wins over the replaced controller's 2.
        EXPECT_EQ(a.value("Id").toString(), "4");
    }
    // Checked after the loop, so the whole merged file must be well-formed, not just the part up
    // to Stage.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(stages, 1);
}

}  // namespace
}  // namespace glintra::show
