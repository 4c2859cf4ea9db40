// Turns the user guide's Markdown source into the PDF that the program embeds and Help opens.
// Run by the build on the offscreen platform, so the guide and the program never drift apart.
//
//   build-guide SOURCE.md OUTPUT.pdf
//
// Pictures are looked up relative to the source file; each is scaled down to the page's width,
// and every top-level heading after the first starts a new page.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>
#include <cstdio>

namespace {

constexpr int kResolution = 96;  // the screenshots' pixels map one to one onto the page

int fail(const QString& message) {
    std::fprintf(stderr, "build-guide: %s\n", qPrintable(message));
    return 1;
}

// Scales every picture wider than the text column down to its width, keeping its shape.
void fitPictures(QTextDocument& document, qreal columnWidth) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QImage image =
                document.resource(QTextDocument::ImageResource, QUrl(format.name()))
                    .value<QImage>();
            if (image.isNull()) continue;
            const qreal width = qMin<qreal>(image.width(), columnWidth);
            format.setWidth(width);
            format.setHeight(image.height() * width / image.width());
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

// Tables as a reader expects them: the width of the text, single thin rules, room around the
// words.
void dressTables(QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextTable* table = QTextCursor(block).currentTable();
        if (!table) continue;
        QTextTableFormat format = table->format();
        if (format.borderCollapse()) continue;  // dressed already (one block of many)
        format.setBorderCollapse(true);
        format.setBorder(0.75);
        format.setBorderBrush(QColor(150, 150, 150));
        format.setCellSpacing(0);
        format.setCellPadding(4);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        table->setFormat(format);
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell header = table->cellAt(0, column);
            QTextCharFormat shade = header.format();
            shade.setBackground(QColor(232, 238, 244));
            header.setFormat(shade);
        }
    }
}

// Each chapter (a top-level heading) begins on a page of its own.
void breakPagesAtChapters(QTextDocument& document) {
    bool first = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 1) continue;
        if (first) {
            first = false;
            continue;
        }
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
    }
}

// Checks that every picture the guide names was found, so a renamed screenshot fails the build
// instead of leaving a hole in the guide.
bool allPicturesFound(QTextDocument& document) {
    bool found = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat()) continue;
            const QString name = format.toImageFormat().name();
            if (document.resource(QTextDocument::ImageResource, QUrl(name))
                    .value<QImage>()
                    .isNull()) {
                std::fprintf(stderr, "build-guide: picture not found: %s\n", qPrintable(name));
                found = false;
            }
        }
    }
    return found;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 3) return fail(QStringLiteral("usage: build-guide SOURCE.md OUTPUT.pdf"));

    const QString sourcePath = QString::fromLocal8Bit(argv[1]);
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("cannot read %1: %2").arg(sourcePath, source.errorString()));
    }

    QTextDocument document;
    // Pictures in the source are relative to its folder.
    document.setBaseUrl(QUrl::fromLocalFile(QFileInfo(sourcePath).absolutePath() + u'/'));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10.5);
    // One per cent of letter spacing keeps the text shaper from joining "fi" and "fl" into ligature
    // glyphs, so the PDF's text can be searched and copied as written.
    font.setLetterSpacing(QFont::PercentageSpacing, 101);
    document.setDefaultFont(font);
    document.setDefaultStyleSheet(QStringLiteral("table { border-collapse: collapse; }"));
    document.setMarkdown(QString::fromUtf8(source.readAll()));
    if (!allPicturesFound(document)) return 1;

    const QString outputPath = QString::fromLocal8Bit(argv[2]);
    QPdfWriter writer(outputPath);
    writer.setTitle(QStringLiteral("Glintra Configuration Guide"));
    writer.setCreator(QStringLiteral("glintra-config"));
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter));
    const QRectF page = writer.pageLayout().paintRectPixels(kResolution);
    document.setPageSize(page.size());
    fitPictures(document, page.width() - 2 * document.documentMargin());
    breakPagesAtChapters(document);
    dressTables(document);

    document.print(&writer);
    if (!QFileInfo(outputPath).exists() || QFileInfo(outputPath).size() == 0) {
        return fail(QStringLiteral("nothing written to %1").arg(outputPath));
    }
    return 0;
}
