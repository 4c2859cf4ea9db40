/*
 * Lays out and paints port sheets on a paged device. SheetPainter measures its fonts against the
 * device once, at construction, and fixes the column widths there. For each sheet, paint then
 * turns the sheet into blocks with precomputed heights, splits them into pages with paginate, and
 * draws each page with paintPage, starting a new device page before every page but the first.
 * writePortSheetsPdf wraps this in a QSaveFile and a QPdfWriter, and commits the file only when
 * painting succeeded.
 */
#include "link/show/PortSheetPages.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

#include "link/PrintableText.h"
#include "link/show/PortSheetTexts.h"

namespace glintra::show {

namespace {

// The enum order is also the left-to-right order on the page and the index into kColumns, left_
// and width_, so ColumnCount must stay last.
enum Column {
    OutputColumn,
    ModelColumn,
    PixelsColumn,
    ChannelColumn,
    ShowPixelsColumn,
    StartColumn,
    ColourColumn,
    ReverseColumn,
    NullsColumn,
    NowColumn,
    ColumnCount
};

struct ColumnSpec {
    const char* title;
    // The widest text the column must hold on one line; the model's name takes what is left.
    const char* widest;
    bool number;  // right-aligned
};

// Entries must follow the Column enum order. The sample strings are only measured, never shown, so
// only their width matters; the Model entry's sample is not used, because placeColumns gives that
// column whatever width is left.
constexpr std::array<ColumnSpec, ColumnCount> kColumns = {{
    {"Output", "888", true},
    {"Model", "", false},
    {"Pixels", "88888", true},
    {"From channel", "888888", true},
    {"Show pixels", "88888", true},
    {"Start univ/ch", "88888/888", true},
    {"Colour order", "R-G-B-W", false},
    {"Reverse", "as set", false},
    {"Null pixels", "888", true},
    // A usual value on one line; a long one wraps.
    {"Controller now", "888 px from 88/888", false},
}};

// The model's name keeps at least this part of the width, however wide the numbers are.
constexpr double kLeastModelShare = 0.18;

// What the table of one sheet is made of. A block is never split over two pages: an output's
// own row (with its first model), each further model, each difference in words.
struct Block {
    // An Output block carries the output's first model, if any, on the same row, and a Model block
    // carries each later model. Mismatch and Note blocks hold text that is drawn across the span
    // from the model column to the right edge.
    enum class Kind { Output, Model, Mismatch, Note };
    Kind kind = Kind::Output;
    const SheetOutput* output = nullptr;
    const SheetModel* model = nullptr;
    QString text;
    // Set by blocksOf before pagination, in device units, padding included.
    double height = 0;
};

struct Placed {
    // Index into the sheet's vector of blocks.
    std::size_t block = 0;
    bool continues = false;  // the first on its page of an output begun on the page before
};

QString fromUtf8(const std::string& text) {
    return printable(QString::fromStdString(text));
}

class SheetPainter {
  public:
    explicit SheetPainter(QPagedPaintDevice& device)
        : device_(device), pt_(device.logicalDpiY() / 72.0) {
        title_.setPointSizeF(15);
        title_.setBold(true);
        facts_.setPointSizeF(10);
        verdict_ = facts_;
        verdict_.setBold(true);
        table_.setPointSizeF(9);
        continued_ = table_;
        continued_.setItalic(true);
        header_.setPointSizeF(8.5);
        header_.setBold(true);
        footer_.setPointSizeF(7.5);
        // Ligatures would make "differ" read as "di\uFB00er" to a PDF reader's search and copy.
        for (QFont* font :
             {&title_, &facts_, &verdict_, &table_, &header_, &continued_, &footer_}) {
            font->setStyleStrategy(QFont::PreferNoShaping);
        }
        // All later positions are relative to this area, whose top-left corner is 0,0.
        area_ = QRectF(0, 0, device.width(), device.height());
        const QFontMetricsF metrics(table_, &device_);
        // The cell padding follows the table font's size, so the table keeps its proportions at
        // any resolution.
        padX_ = metrics.averageCharWidth() * 0.6;
        padY_ = metrics.height() * 0.2;
        // Must run after the fonts and padding are set, because the widths include both.
        placeColumns();
    }

    QString paint(std::span<const PrintedSheet> sheets) {
        QPainter painter;
        if (!painter.begin(&device_)) return QStringLiteral("the pages cannot be drawn");
        painter.setRenderHint(QPainter::Antialiasing);
        bool firstPage = true;
        for (const PrintedSheet& sheet : sheets) {
            const std::vector<Block> blocks = blocksOf(sheet.sheet);
            // Pages are computed per sheet, so each controller begins on a new page and the
            // footer's page count covers that controller only.
            const std::vector<std::vector<Placed>> pages = paginate(sheet, blocks);
            for (std::size_t p = 0; p < pages.size(); ++p) {
                // The device already has its first page open, so newPage is only requested between
                // pages.
                if (!firstPage && !device_.newPage()) {
                    return QStringLiteral("a new page could not be started");
                }
                firstPage = false;
                paintPage(painter, sheet, blocks, pages[p], p, pages.size());
            }
        }
        if (!painter.end()) return QStringLiteral("the pages could not be finished");
        return {};
    }

  private:
    // Each column as wide as its widest value or heading word, the rest to the model's name.
    void placeColumns() {
        const QFontMetricsF head(header_, &device_);
        const QFontMetricsF body(table_, &device_);
        double numbers = 0;
        for (std::size_t c = 0; c < kColumns.size(); ++c) {
            double width = body.horizontalAdvance(QString::fromLatin1(kColumns[c].widest));
            for (const QString& word : QString::fromLatin1(kColumns[c].title).split(' ')) {
                width = std::max(width, head.horizontalAdvance(word));
            }
            // The model column is given 0 here so it adds nothing to numbers, the sum of the other
            // columns' widths.
            width_[c] = c == ModelColumn ? 0 : width + 2 * padX_;
            numbers += width_[c];
        }
        // If the other columns would leave the model's name less than kLeastModelShare of the
        // width, they all shrink by the same ratio. With an area 1000 wide and columns totalling
        // 900, most is 820, each column is scaled by 820/900, and the model keeps 180; the
        // narrowed cells then wrap.
        const double most = area_.width() * (1 - kLeastModelShare);
        if (numbers > most) {
            for (double& width : width_) width *= most / numbers;
            numbers = most;
        }
        width_[ModelColumn] = area_.width() - numbers;
        // Each left edge is the running sum of the widths before it, in enum order.
        double x = area_.left();
        for (std::size_t c = 0; c < kColumns.size(); ++c) {
            left_[c] = x;
            x += width_[c];
        }
    }

    double wrappedHeight(const QFont& font, double width, const QString& text) const {
        const QFontMetricsF metrics(font, &device_);
        // The width is clamped to 1 so that a column shrunk to nothing can still be measured, and
        // the 1e9 height lets the rectangle grow to the full height of the wrapped text.
        return metrics.boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e9), Qt::TextWordWrap, text)
            .height();
    }
    double cellHeight(Column c, const QString& text) const {
        return wrappedHeight(table_, width_[c] - 2 * padX_, text) + 2 * padY_;
    }
    // From the model's column to the right edge: where differences and notes are written.
    double spanWidth() const { return area_.right() - left_[ModelColumn] - 2 * padX_; }

    std::vector<std::pair<Column, QString>> cellsOf(const Block& block) const {
        std::vector<std::pair<Column, QString>> cells;
        // Model cells appear in both Output and Model blocks; an output without models has an
        // empty model column on its row.
        if (block.model) {
            cells.emplace_back(ModelColumn, fromUtf8(block.model->name));
            cells.emplace_back(PixelsColumn, QString::number(block.model->pixels));
            cells.emplace_back(ChannelColumn, QString::number(block.model->startChannel));
        }
        // Values for the whole output are shown only on the output's own row, never on the rows of
        // its later models.
        if (block.kind == Block::Kind::Output) {
            const SheetOutput& o = *block.output;
            cells.emplace_back(OutputColumn, QString::number(o.output));
            cells.emplace_back(ShowPixelsColumn, QString::number(o.showPixels));
            cells.emplace_back(StartColumn, startText(o.start));
            cells.emplace_back(ColourColumn, colourOrderText(o));
            cells.emplace_back(ReverseColumn, reverseText(o));
            cells.emplace_back(NullsColumn, QString::number(o.nullPixels));
            cells.emplace_back(NowColumn, controllerNowText(o));
        }
        return cells;
    }

    // Each block's height is its tallest cell, or its wrapped text for a mismatch or note, plus
    // the vertical padding; both paginate and paintPage rely on these heights.
    std::vector<Block> blocksOf(const PortSheet& sheet) const {
        std::vector<Block> blocks;
        auto add = [&](Block block) {
            if (block.kind == Block::Kind::Mismatch || block.kind == Block::Kind::Note) {
                block.height = wrappedHeight(table_, spanWidth(), block.text) + 2 * padY_;
            } else {
                for (const auto& [column, text] : cellsOf(block)) {
                    block.height = std::max(block.height, cellHeight(column, text));
                }
            }
            blocks.push_back(std::move(block));
        };
        for (const SheetOutput& o : sheet.outputs) {
            // The order matters: paginate starts a group at each Output block, so an output's
            // further models and mismatches must follow it before the next output.
            add({Block::Kind::Output, &o, o.models.empty() ? nullptr : &o.models.front(), {}});
            for (std::size_t m = 1; m < o.models.size(); ++m) {
                add({Block::Kind::Model, &o, &o.models[m], {}});
            }
            for (const std::string& text : o.mismatches) {
                add({Block::Kind::Mismatch, &o, nullptr,
                     QStringLiteral("Mismatch: ") + fromUtf8(text)});
            }
        }
        // Without this block, the sheet's one page would show only the heading and an empty table
        // header.
        if (sheet.outputs.empty()) {
            add({Block::Kind::Note, nullptr, nullptr,
                 QStringLiteral("The show puts no models on this controller's outputs.")});
        }
        return blocks;
    }

    // The lines are title, facts, xLights name and verdict, in that order; headingFont picks the
    // font by position, so the two must agree.
    QStringList headingLines(const PrintedSheet& sheet, bool continued) const {
        QString title = sheetTitle(sheet.controller);
        if (continued) title += QStringLiteral(" (continued)");
        return {title, controllerFacts(sheet.controller),
                QStringLiteral("xLights controller \"%1\"").arg(fromUtf8(sheet.sheet.xlightsName)),
                sheetVerdict(sheet.sheet)};
    }
    const QFont& headingFont(int line) const {
        return line == 0 ? title_ : line == 3 ? verdict_ : facts_;
    }
    // The two 3 pt gaps added at the end match the gaps paintPage leaves under the title and above
    // the table.
    double headingHeight(const PrintedSheet& sheet, bool continued) const {
        const QStringList lines = headingLines(sheet, continued);
        double height = 0;
        for (int i = 0; i < lines.size(); ++i) {
            height += wrappedHeight(headingFont(i), area_.width(), lines[i]);
        }
        return height + 3 * pt_ * 2;  // a little air under the title and above the table
    }
    double headerRowHeight() const {
        double height = 0;
        for (std::size_t c = 0; c < kColumns.size(); ++c) {
            height = std::max(height, wrappedHeight(header_, width_[c] - 2 * padX_,
                                                    QString::fromLatin1(kColumns[c].title)) +
                                          2 * padY_);
        }
        return height;
    }
    // "Output 1, continued" over the rest of an output cut by a page break.
    double continuedHeight() const { return QFontMetricsF(table_, &device_).height() + 2 * padY_; }
    double footerHeight() const { return QFontMetricsF(footer_, &device_).height() + 4 * pt_; }

    // An output goes whole onto the next page when it does not fit below the outputs before
    // it but fits a page; an output longer than a page is cut between its blocks.
    std::vector<std::vector<Placed>> paginate(const PrintedSheet& sheet,
                                              const std::vector<Block>& blocks) const {
        // What is left for table rows. The taller of the two headings is used because the
        // continued title is longer and may wrap onto more lines, so the same body height fits the
        // first page and every later one.
        const double body = area_.height() -
                            std::max(headingHeight(sheet, false), headingHeight(sheet, true)) -
                            headerRowHeight() - footerHeight();
        // Starts with one page, so a sheet with no blocks still yields one page.
        std::vector<std::vector<Placed>> pages(1);
        double used = 0;
        std::size_t i = 0;
        while (i < blocks.size()) {
            std::size_t end = i + 1;
            while (end < blocks.size() && blocks[end].kind != Block::Kind::Output) ++end;
            const double group =
                std::accumulate(blocks.begin() + static_cast<std::ptrdiff_t>(i),
                                blocks.begin() + static_cast<std::ptrdiff_t>(end), 0.0,
                                [](double sum, const Block& b) { return sum + b.height; });
            // Example with a body of 600: if 500 is used and the group is 150, the group moves to
            // a new page, because 650 > 600 and 150 fits a page. A group of 700 stays where it is
            // and is cut below. The used > 0 test keeps a too-tall first group from leaving an
            // empty page.
            if (used > 0 && used + group > body && group <= body) {
                pages.emplace_back();
                used = 0;
            }
            for (std::size_t b = i; b < end; ++b) {
                bool continues = false;
                // A break inside an oversized group. continues is true unless the break falls on
                // the group's first block, and the new page starts with the height of the
                // "continued" line already counted.
                if (used > 0 && used + blocks[b].height > body) {
                    pages.emplace_back();
                    continues = b != i;
                    used = continues ? continuedHeight() : 0;
                }
                pages.back().push_back({b, continues});
                used += blocks[b].height;
            }
            i = end;
        }
        return pages;
    }

    void drawCell(QPainter& painter, Column c, double top, double height,
                  const QString& text) const {
        // The text rectangle is the cell inset by the padding on every side.
        const QRectF rect(left_[c] + padX_, top + padY_, width_[c] - 2 * padX_, height - 2 * padY_);
        const Qt::Alignment align = kColumns[c].number ? Qt::AlignRight : Qt::AlignLeft;
        painter.drawText(rect, static_cast<int>(align | Qt::AlignTop | Qt::TextWordWrap), text);
    }

    void paintPage(QPainter& painter, const PrintedSheet& sheet, const std::vector<Block>& blocks,
                   const std::vector<Placed>& page, std::size_t index, std::size_t count) const {
        double y = area_.top();
        // Pages after the first get " (continued)" in their title, which headingHeight(sheet,
        // true) allowed for.
        const QStringList lines = headingLines(sheet, index > 0);
        painter.setPen(Qt::black);
        for (int i = 0; i < lines.size(); ++i) {
            painter.setFont(headingFont(i));
            const double height = wrappedHeight(headingFont(i), area_.width(), lines[i]);
            painter.drawText(QRectF(area_.left(), y, area_.width(), height),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, lines[i]);
            // The extra 3 pt follows only the title; the 3 pt after the loop comes before the
            // table. Together they match headingHeight.
            y += height + (i == 0 ? 3 * pt_ : 0);
        }
        y += 3 * pt_;

        // The header row is repeated on every page of the sheet.
        const double headerHeight = headerRowHeight();
        painter.fillRect(QRectF(area_.left(), y, area_.width(), headerHeight),
                         QColor(225, 225, 225));
        painter.setFont(header_);
        for (std::size_t c = 0; c < kColumns.size(); ++c) {
            drawCell(painter, static_cast<Column>(c), y, headerHeight,
                     QString::fromLatin1(kColumns[c].title));
        }
        y += headerHeight;

        const QPen rule(QColor(120, 120, 120), 0.5 * pt_);
        for (const Placed& placed : page) {
            const Block& block = blocks[placed.block];
            // The continued line goes above the block and runs from the output column across the
            // full width.
            if (placed.continues) {
                painter.setPen(Qt::black);
                painter.setFont(continued_);
                painter.drawText(QRectF(left_[OutputColumn] + padX_, y + padY_,
                                        area_.width() - 2 * padX_, continuedHeight() - 2 * padY_),
                                 Qt::AlignLeft | Qt::AlignTop,
                                 QStringLiteral("Output %1, continued").arg(block.output->output));
                y += continuedHeight();
            }
            // A rule above each output's own row separates the outputs; the model and mismatch
            // rows under it get no rule.
            if (block.kind == Block::Kind::Output) {
                painter.setPen(rule);
                painter.drawLine(QPointF(area_.left(), y), QPointF(area_.right(), y));
            }
            painter.setFont(table_);
            if (block.kind == Block::Kind::Mismatch || block.kind == Block::Kind::Note) {
                // Dark enough to read when printed in grey, told apart by its words.
                painter.setPen(block.kind == Block::Kind::Mismatch ? QColor(160, 0, 0) : Qt::black);
                painter.drawText(QRectF(left_[ModelColumn] + padX_, y + padY_, spanWidth(),
                                        block.height - 2 * padY_),
                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, block.text);
            } else {
                painter.setPen(Qt::black);
                for (const auto& [column, text] : cellsOf(block)) {
                    drawCell(painter, column, y, block.height, text);
                }
            }
            y += block.height;
        }

        painter.setPen(Qt::black);
        painter.setFont(footer_);
        // The footer is placed at the bottom edge of the area, whatever y is; paginate kept
        // footerHeight free for it, which is this line plus 4 pt.
        const double footer = QFontMetricsF(footer_, &device_).height();
        painter.drawText(QRectF(area_.left(), area_.bottom() - footer, area_.width(), footer),
                         Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("%1: page %2 of %3")
                             .arg(sheetTitle(sheet.controller))
                             .arg(index + 1)
                             .arg(count));
    }

    QPagedPaintDevice& device_;
    double pt_;  // device pixels to a point
    QRectF area_;
    QFont title_, facts_, verdict_, table_, continued_, header_, footer_;
    double padX_ = 0;
    double padY_ = 0;
    std::array<double, ColumnCount> left_{};
    std::array<double, ColumnCount> width_{};
};

}  // namespace

// An empty span is reported as an error instead of producing a device with nothing drawn.
QString paintPortSheets(QPagedPaintDevice& device, std::span<const PrintedSheet> sheets) {
    if (sheets.empty()) return QStringLiteral("there is no sheet to print");
    return SheetPainter(device).paint(sheets);
}

QPageSize localPaperSize() {
    // Only the US measurement system maps to Letter.
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                : QPageSize::A4);
}

QString writePortSheetsPdf(const QString& path, std::span<const PrintedSheet> sheets,
                           const QPageSize& paper) {
    if (sheets.empty()) return QStringLiteral("there is no sheet to write");
    // QSaveFile writes to a temporary file and replaces path only when commit succeeds.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    QString error;
    {
        QPdfWriter writer(&file);
        writer.setTitle(QStringLiteral("Port sheets"));
        writer.setCreator(QStringLiteral("glintra-config"));
        // 15 mm margins on every side; the device's width and height, and so area_, lie inside
        // them.
        writer.setPageLayout(QPageLayout(paper, QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                         QPageLayout::Millimeter));
        error = paintPortSheets(writer, sheets);
    }
    if (!error.isEmpty()) {
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) return file.errorString();
    return {};
}

}  // namespace glintra::show
