// The port sheets' printed pages, read back from the PDF: a sheet longer than a page goes on
// over the next pages, every page headed with its controller, no row lost or printed twice at
// a page break, on A4 and on Letter; the next controller starts a page of its own.
#include <gtest/gtest.h>

#include <QFile>
#include <QPageSize>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "GuiTestSupport.h"
#include "PdfPages.h"
#include "link/show/PortSheetPages.h"
#include "model/ControllerRules.h"

namespace glintra::test {
namespace {

TGlintraCtrl controller(const char16_t* nickname, uint8_t last) {
    TGlintraCtrl c;
    c.QuorvaneProtVer = 8;
    c.ModelName = u"Glintra 16 MkII";
    c.CurrentIP = {10, 77, 0, last};
    c.MAC = {0x02, 0x47, 0x4c, 0x00, 0x00, last};
    const std::u16string name = nickname;
    std::copy(name.begin(), name.end(), c.Nickname.begin());
    return c;
}

std::string modelName(int output, int model) {
    char name[32];
    std::snprintf(name, sizeof name, "Arch-%02d-%03d", output, model);
    return name;
}

// Output 1 carries more models than a page holds; 30 more outputs of three models follow, every
// third with a difference.
show::PortSheet longSheet() {
    show::PortSheet sheet;
    sheet.xlightsName = "Yard";
    for (int o = 1; o <= 31; ++o) {
        show::SheetOutput output;
        output.output = o;
        const int models = o == 1 ? 90 : 3;
        for (int m = 0; m < models; ++m) output.models.push_back({modelName(o, m), 10, 1 + 30 * m});
        output.showPixels = 10 * models;
        output.start = show::UniverseChannel{o, 1};
        output.controllerPixels = 170;
        output.controllerStart = show::UniverseChannel{o, 1};
        if (o % 3 == 0) output.mismatches.push_back("output " + std::to_string(o) + " has a fault");
        sheet.outputs.push_back(std::move(output));
    }
    return sheet;
}

int occurrences(const QStringList& pages, const QString& text) {
    int count = 0;
    for (const QString& page : pages) count += static_cast<int>(page.count(text));
    return count;
}

TEST(PortSheetPages, ALongSheetGoesOnOverPagesHeadedWithItsControllerAndLosesNoRow) {
    const TGlintraCtrl yard = controller(u"Yard", 7);
    const TGlintraCtrl porch = controller(u"Porch", 8);
    const show::PortSheet sheet = longSheet();
    show::PortSheet porchSheet;
    porchSheet.xlightsName = "Porch";
    show::SheetOutput railing;
    railing.output = 1;
    railing.models = {{"Railing", 50, 1}};
    railing.showPixels = 50;
    porchSheet.outputs.push_back(railing);
    const show::PrintedSheet sheets[] = {{yard, sheet}, {porch, porchSheet}};

    for (const QPageSize::PageSizeId paper : {QPageSize::A4, QPageSize::Letter}) {
        SCOPED_TRACE(QPageSize::name(paper).toStdString());
        QTemporaryDir folder;
        const QString path = folder.filePath("sheets.pdf");
        ASSERT_EQ(show::writePortSheetsPdf(path, sheets, QPageSize(paper)), QString());
        const QStringList pages = pdfPages(path);
        ASSERT_GE(pages.size(), 4);

        // Every page of Yard's sheet, and only those, is headed with Yard; Porch has the last.
        const int yardPages = static_cast<int>(pages.size()) - 1;
        for (int p = 0; p < yardPages; ++p) {
            SCOPED_TRACE(p);
            const QString heading = pages[p].trimmed().section('\n', 0, 0);
            EXPECT_EQ(heading, p == 0 ? "Yard" : "Yard (continued)");
            EXPECT_TRUE(pages[p].contains("MAC 02:47:4c:00:00:07")) << pages[p];
            EXPECT_TRUE(
                pages[p].contains(QStringLiteral("Yard: page %1 of %2").arg(p + 1).arg(yardPages)))
                << pages[p];
            EXPECT_FALSE(pages[p].contains("Railing"));
        }
        EXPECT_EQ(pages.last().trimmed().section('\n', 0, 0), "Porch");
        EXPECT_TRUE(pages.last().contains("Railing"));
        EXPECT_FALSE(pages.last().contains("Arch-"));

        // The long output is cut between its models, the next page saying whose they are.
        EXPECT_FALSE(pages[0].contains("continued"));
        EXPECT_TRUE(pages[1].contains("Output 1, continued")) << pages[1];
        for (const show::SheetOutput& o : sheet.outputs) {
            for (const show::SheetModel& m : o.models) {
                EXPECT_EQ(occurrences(pages, QString::fromStdString(m.name)), 1) << m.name;
            }
            for (const std::string& text : o.mismatches) {
                EXPECT_EQ(occurrences(pages, QString::fromStdString("Mismatch: " + text)), 1)
                    << text;
            }
        }
    }
}

TEST(PortSheetPages, NothingToWriteOrNowhereToWriteLeavesNoFile) {
    QTemporaryDir folder;
    const TGlintraCtrl yard = controller(u"Yard", 7);
    const show::PortSheet sheet = longSheet();
    const show::PrintedSheet sheets[] = {{yard, sheet}};
    const QString kept = folder.filePath("kept.pdf");
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("what was there before");
    }
    EXPECT_NE(show::writePortSheetsPdf(kept, {}), QString());
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "what was there before");

    const QString nowhere = folder.filePath("missing/sheets.pdf");
    EXPECT_NE(show::writePortSheetsPdf(nowhere, sheets), QString());
    EXPECT_FALSE(QFile::exists(nowhere));
}

}  // namespace
}  // namespace glintra::test
