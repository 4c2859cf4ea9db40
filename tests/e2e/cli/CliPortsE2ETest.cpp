// glintra xlights ports against glintra-sim's xLights fleet (fleets/xlights.json) and the show
// of PortsShow.h, whose models sit on the outputs of Left and Centre.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "PdfPages.h"
#include "PortsShow.h"
#include "ToolRun.h"

namespace {

using e2e::describe;
using e2e::glintra;
using e2e::ToolRun;
using e2e::writeShow;
using glintra::test::pdfPages;

// Gathers an output's "mismatches" strings. A missing key gives an empty list, so the check below,
// which joins both outputs' lists and expects nothing, fails on any difference on either output.
QStringList mismatchesOf(const QJsonObject& output) {
    QStringList texts;
    for (const QJsonValue& v : output["mismatches"].toArray()) texts << v.toString();
    return texts;
}

// Reads one show twice: Left agrees with it and Centre does not. Each JSON sheet is checked field
// by field, and Centre's differences must match word for word.
TEST(CliXLightsPorts, TheSheetShowsEachOutputAndEveryDifference) {
    QTemporaryDir folder;
    writeShow(folder.path());

    // Left as the show has it: exit 0.
    const ToolRun left = glintra({"xlights", "ports", folder.path(), "10.77.0.61", "--json"});
    ASSERT_EQ(left.exitCode, 0) << describe(left);
    // A note naming Mystery goes to stderr, yet the run still exits 0: that note is not a
    // difference from the show.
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
    // Eave is the second model on output 1 and starts at channel 301 there.
    EXPECT_EQ(first["models"][1]["startChannel"].toInt(), 301);
    // The show and the controller both give 170 pixels, so no pixel mismatch is reported for this
    // output.
    EXPECT_EQ(first["showPixels"].toInt(), 170);
    EXPECT_EQ(first["colourOrder"].toString(), "G-R-B");
    EXPECT_EQ(first["reverse"], QJsonValue(true));
    EXPECT_EQ(first["controllerPixels"].toInt(), 170);
    const QJsonObject second = outputs[1].toObject();
    EXPECT_EQ(second["startUniverse"].toInt(), 2);
    EXPECT_EQ(second["startChannel"].toInt(), 1);
    EXPECT_EQ(second["controllerStartUniverse"].toInt(), 2);
    // QJsonValue() is Null, and a missing key reads as Undefined, so the sheet must carry
    // colourOrder as an explicit null for the second output.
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
    // The show puts 300 pixels on this output and the controller drives 170, so 300 − 170 = 130
    // pixels stay dark.
    EXPECT_EQ(mismatchesOf(centreOutputs[0].toObject()),
              QStringList{"the show has 300 pixels here, the output drives 170: the last 130 "
                          "stay dark"});
    EXPECT_EQ(mismatchesOf(centreOutputs[1].toObject()),
              QStringList{"the show starts this output at 18/391, the controller at 18/1"});
}

// Usage errors exit 2: --json together with --csv, and no arguments at all. A show missing its
// models file exits 1 and names that file.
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

TEST(CliXLightsPorts, PdfHasAPagePerControllerInTheOrderPrinted) {
    QTemporaryDir folder;
    writeShow(folder.path());
    const QString pdf = folder.filePath("sheets.pdf");
    // Centre first, as the targets are given; the JSON is printed as ever.
    const ToolRun run = glintra(
        {"xlights", "ports", folder.path(), "10.77.0.62", "10.77.0.61", "--json", "--pdf", pdf});
    // Exit 1 comes from Centre's mismatches; the PDF is still written and the JSON still printed.
    ASSERT_EQ(run.exitCode, 1) << describe(run);
    const QJsonArray controllers =
        QJsonDocument::fromJson(run.out.toUtf8()).object()["controllers"].toArray();
    ASSERT_EQ(controllers.size(), 2) << describe(run);
    EXPECT_EQ(controllers[0]["xlightsName"].toString(), "Centre");

    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << describe(run);
    // Every PDF starts with these five bytes.
    EXPECT_EQ(file.read(5), "%PDF-");
    // One text per page, checked in order below.
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2) << pages.join("\n----\n").toStdString();
    const struct {
        const char* heading;
        const char* mac;
        QStringList shown;
        QStringList notShown;
    } expected[] = {
        {"Centre",
         "MAC 02:47:4c:00:00:62",
         {"xLights controller \"Centre\"", "Hedge", "Path", "18/391",
          "Mismatch: the show has 300 pixels here, the output drives 170: the last 130 stay dark",
          "Mismatch: the show starts this output at 18/391, the controller at 18/1"},
         {"Gutter"}},
        {"Left",
         "MAC 02:47:4c:00:00:61",
         {"xLights controller \"Left\"", "Matches the show", "Gutter", "Eave", "Door", "G-R-B"},
         {"Hedge", "Mismatch"}},
    };
    // Gutter appears only under Left and Hedge only under Centre. Each page must hold its own
    // controller's texts and none of the other's, so a page that mixes the two controllers or is
    // out of order fails.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].heading);
        const QString& page = pages[i];
        EXPECT_TRUE(page.trimmed().startsWith(expected[i].heading)) << page.toStdString();
        EXPECT_TRUE(page.contains(QString::fromLatin1(expected[i].mac))) << page.toStdString();
        for (const QString& text : expected[i].shown) {
            EXPECT_TRUE(page.contains(text)) << text.toStdString() << " in\n" << page.toStdString();
        }
        for (const QString& text : expected[i].notShown) {
            EXPECT_FALSE(page.contains(text)) << text.toStdString() << " in\n"
                                              << page.toStdString();
        }
    }
}

// Two paths that cannot take a file: one inside a folder that does not exist, and the temporary
// folder itself, which is a directory.
TEST(CliXLightsPorts, APdfThatCannotBeWrittenFailsAndLeavesNoFile) {
    QTemporaryDir folder;
    writeShow(folder.path());
    const QStringList unwritable = {folder.filePath("missing/sheets.pdf"), folder.path()};
    for (const QString& path : unwritable) {
        SCOPED_TRACE(path.toStdString());
        // Left matches the show: only the PDF fails.
        const ToolRun run =
            glintra({"xlights", "ports", folder.path(), "10.77.0.61", "--pdf", path});
        EXPECT_EQ(run.exitCode, 1) << describe(run);
        // The report on stdout is printed even though the PDF fails.
        EXPECT_TRUE(run.out.contains("is xLights \"Left\"")) << describe(run);
        EXPECT_TRUE(run.err.contains("could not write " + path + ": ")) << describe(run);
    }
    // After both failed writes, the folder holds only the two show files: no PDF, partial or
    // whole, and no "missing" folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"xlights_networks.xml", "xlights_rgbeffects.xml"}));
}

}  // namespace

int main(int argc, char* argv[]) {
    // Sets the configuration folder to a scratch folder under GLINTRA_WORK_DIR before any test
    // runs the tool.
    qputenv("XDG_CONFIG_HOME", qgetenv("GLINTRA_WORK_DIR") + "/config");
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
