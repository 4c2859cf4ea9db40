/*
 * Turns the patch into a picture of which universes each controller output covers. setPatch() gets
 * a layout of sections, columns and lanes from fleet::layoutUniverseMap and builds each
 * controller's label and the conflict texts. place() then fixes the pixel geometry: the label
 * column's width, each section's top and every column boundary. paint(), laneRect(), barRect(),
 * xOf() and hitAt() all read that geometry, so they reflect the last setPatch() or setZoom().
 * writeUniverseMap() paints the same picture into an SVG or PNG file.
 */
#include "link/map/UniverseMapPicture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

#include "link/map/SvgOutput.h"

namespace glintra::map {

namespace {

// Pixel sizes. A section is a title line, then an axis line of universe numbers, then its lanes,
// with a gap before the next section.
constexpr double kMargin = 8;
constexpr double kTitleHeight = 22;
constexpr double kAxisHeight = 18;
constexpr double kSectionGap = 14;
constexpr double kLabelPadding = 12;
// The label column, swatch included, never grows past this; longer labels are elided in the
// middle.
constexpr double kLongestLabel = 320;

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

QString universesText(const fleet::MapColumn& column) {
    // One universe shows as its number, a run as first-last, such as 5-9.
    return column.firstUniverse == column.lastUniverse
               ? QString::number(column.firstUniverse)
               : QStringLiteral("%1-%2").arg(column.firstUniverse).arg(column.lastUniverse);
}

QString rangeText(const fleet::PatchRow& row) {
    return QStringLiteral("universe %1 channel %2 to universe %3 channel %4")
        .arg(row.startUniverse)
        .arg(row.startChannel)
        .arg(row.endUniverse)
        .arg(row.endChannel);
}

}  // namespace

QColor UniverseMapPicture::warningColour() {
    return QColor(0xd0, 0x10, 0x10);
}

QColor UniverseMapPicture::gapColour() {
    return QColor(0x9a, 0x9a, 0x9a);
}

QColor UniverseMapPicture::receivingColour() {
    return QColor(0x40, 0xb0, 0x40, 0x50);
}

QColor UniverseMapPicture::controllerColour(std::size_t controller) {
    // The golden angle keeps neighbours apart; light, unsaturated colours away from red never
    // pass for the warning colour.
    int hue = static_cast<int>((210 + controller * 137) % 360);
    if (hue < 25 || hue > 335) hue = (hue + 50) % 360;
    return QColor::fromHsv(hue, 90, 235);
}

void UniverseMapPicture::setPatch(std::span<const TGlintraCtrl> controllers,
                                  std::span<const fleet::PatchRow> rows,
                                  std::span<const fleet::Conflict> conflicts) {
    // The layout refers to rows, controllers and conflicts by index. rows_, names_ and
    // conflictTexts_ keep them in the same order for paint() and hitAt().
    layout_ = fleet::layoutUniverseMap(rows, conflicts);
    rows_.assign(rows.begin(), rows.end());
    names_.clear();
    for (const TGlintraCtrl& c : controllers) {
        const fleet::ControllerIdentity id = fleet::identityOf(c);
        // Falls back to the model when no nickname is set.
        const QString name = fromUtf8(id.nickname.empty() ? id.model : id.nickname);
        names_ << QStringLiteral("%1 (%2)").arg(name, fromUtf8(id.address));
    }
    conflictTexts_.clear();
    for (const fleet::Conflict& conflict : conflicts) conflictTexts_ << fromUtf8(conflict.text);
    place();
}

void UniverseMapPicture::setReceivingUniverses(std::set<ProtocolUniverse> universes) {
    // This changes only what paint() tints, so the geometry is not placed again.
    receiving_ = std::move(universes);
}

void UniverseMapPicture::setZoom(double zoom) {
    // Clamped first, then every column position is recomputed.
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    place();
}

double UniverseMapPicture::columnWidth(const fleet::MapColumn& column) const {
    const double used = kColumnWidth * zoom_;
    // A gap is drawn narrower than a universe, however many universes it stands for, but
    // never so narrow that it cannot be seen.
    return column.gap ? std::max(used / 2, 12.0) : used;
}

void UniverseMapPicture::place() {
    // Labels are measured with the application's default font.
    const QFontMetricsF metrics{QFont()};
    labelWidth_ = 0;
    for (const fleet::MapSection& section : layout_.sections) {
        for (const fleet::MapLane& lane : section.lanes) {
            const QString label =
                names_.value(static_cast<qsizetype>(lane.controller)) +
                QStringLiteral(" out %1").arg(lane.output);
            labelWidth_ = std::max(labelWidth_, metrics.horizontalAdvance(label));
        }
    }
    // Widest label, plus padding, plus one lane height for the colour swatch, capped at
    // kLongestLabel.
    labelWidth_ = std::min(labelWidth_ + kLabelPadding + kLaneHeight, kLongestLabel);

    places_.clear();
    double y = kMargin;
    width_ = 0;
    for (const fleet::MapSection& section : layout_.sections) {
        SectionPlace place;
        place.top = y;
        place.lanesTop = y + kTitleHeight + kAxisHeight;
        // Every section's columns start at the same x, just after the label column.
        double x = kMargin + labelWidth_;
        for (const fleet::MapColumn& column : section.columns) {
            place.xs.push_back(x);
            x += columnWidth(column);
        }
        // xs ends with one entry more than there are columns: each column's left edge, then the
        // last one's right edge. Column k spans xs[k] to xs[k+1].
        place.xs.push_back(x);
        width_ = std::max(width_, x + kMargin);
        // The next section starts below this one's lanes and the section gap.
        y = place.lanesTop + static_cast<double>(section.lanes.size()) * kLanePitch + kSectionGap;
        places_.push_back(std::move(place));
    }
    // The last section's trailing gap serves as the bottom margin.
    height_ = y;
}

QSize UniverseMapPicture::size() const {
    // Room for the one-line message paint() shows when there is nothing to draw.
    if (empty()) return {360, 40};
    return {static_cast<int>(std::ceil(width_)), static_cast<int>(std::ceil(height_))};
}

double UniverseMapPicture::xIn(const SectionPlace& place, double position) const {
    // The whole part of a position picks the column and the fraction picks a share of its width.
    // With xs of 100, 140 and 180, position 1.25 lies at 140 + 0.25 × 40 = 150.
    const double column = std::floor(position);
    const auto k = static_cast<std::size_t>(std::max(column, 0.0));
    // Positions at or past the last column map to the right edge.
    if (k + 1 >= place.xs.size()) return place.xs.back();
    return place.xs[k] + (position - column) * (place.xs[k + 1] - place.xs[k]);
}

std::optional<std::pair<std::size_t, std::size_t>> UniverseMapPicture::laneOf(
    std::size_t row) const {
    // A linear search over every lane. A row without a lane gives nullopt, and the callers then
    // return an empty rectangle or x 0.
    for (std::size_t s = 0; s < layout_.sections.size(); ++s) {
        const auto& lanes = layout_.sections[s].lanes;
        for (std::size_t l = 0; l < lanes.size(); ++l) {
            if (lanes[l].row == row) return std::pair(s, l);
        }
    }
    return std::nullopt;
}

QRectF UniverseMapPicture::laneRect(std::size_t row) const {
    const auto at = laneOf(row);
    if (!at) return {};
    const SectionPlace& place = places_[at->first];
    return {place.xs.front(), place.lanesTop + static_cast<double>(at->second) * kLanePitch,
            place.xs.back() - place.xs.front(), static_cast<double>(kLaneHeight)};
}

double UniverseMapPicture::xOf(std::size_t row, double position) const {
    const auto at = laneOf(row);
    return at ? xIn(places_[at->first], position) : 0;
}

QRectF UniverseMapPicture::barRect(std::size_t row) const {
    const auto at = laneOf(row);
    if (!at) return {};
    const SectionPlace& place = places_[at->first];
    const fleet::MapLane& lane = layout_.sections[at->first].lanes[at->second];
    const double x0 = xIn(place, lane.bar.start);
    // At least one pixel wide, so a bar whose start and end meet still shows; paint() and hitAt()
    // use the same rule.
    const double x1 = std::max(xIn(place, lane.bar.end), x0 + 1);
    return {x0, place.lanesTop + static_cast<double>(at->second) * kLanePitch, x1 - x0,
            static_cast<double>(kLaneHeight)};
}

void UniverseMapPicture::paint(QPainter& painter, const QRectF& exposedArea) const {
    painter.save();
    const QSize whole = size();
    // An empty area means the whole picture.
    const QRectF exposed = exposedArea.isEmpty() ? QRectF(QPointF(0, 0), whole) : exposedArea;
    painter.fillRect(exposed, Qt::white);
    QFont font = painter.font();
    QFont bold = font;
    bold.setBold(true);
    painter.setPen(Qt::black);
    if (empty()) {
        painter.drawText(QRectF(kMargin, 0, whole.width(), whole.height()),
                         Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("No outputs with pixels to show."));
        painter.restore();
        return;
    }
    const QFontMetricsF metrics(font);
    for (std::size_t s = 0; s < layout_.sections.size(); ++s) {
        const fleet::MapSection& section = layout_.sections[s];
        const SectionPlace& place = places_[s];
        const double lanesBottom =
            place.lanesTop + static_cast<double>(section.lanes.size()) * kLanePitch;
        // Sections wholly above or below the exposed area are skipped.
        if (lanesBottom < exposed.top() || place.top > exposed.bottom()) continue;

        painter.setFont(bold);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(kMargin, place.top, width_, kTitleHeight),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("%1 universes").arg(fromUtf8(fleet::protocolName(section.protocol))));
        painter.setFont(font);

        // The axis: every column's universes where they fit, gaps hatched.
        double lastLabelEnd = -1;
        for (std::size_t k = 0; k < section.columns.size(); ++k) {
            const fleet::MapColumn& column = section.columns[k];
            const QRectF area(place.xs[k], place.lanesTop, place.xs[k + 1] - place.xs[k],
                              lanesBottom - place.lanesTop);
            if (column.gap) {
                painter.fillRect(area, QBrush(gapColour(), Qt::BDiagPattern));
            } else if (receiving_.count({section.protocol, column.firstUniverse}) != 0) {
                painter.fillRect(area, receivingColour());
            }
            painter.setPen(QColor(0xd8, 0xd8, 0xd8));
            painter.drawLine(QPointF(place.xs[k], place.lanesTop - 2),
                             QPointF(place.xs[k], lanesBottom));
            const QString text = column.gap ? QStringLiteral("...") : universesText(column);
            const double textWidth = metrics.horizontalAdvance(text);
            // A label is drawn only when it starts past the end of the previous one and fits its
            // column or 40 px, whichever is wider. It may run over narrow neighbours but never
            // over another label.
            if (place.xs[k] > lastLabelEnd && textWidth + 4 <= std::max(area.width(), 40.0)) {
                painter.setPen(column.gap ? gapColour() : Qt::black);
                painter.drawText(QRectF(place.xs[k] + 2, place.top + kTitleHeight,
                                        textWidth + 2, kAxisHeight),
                                 Qt::AlignLeft | Qt::AlignVCenter, text);
                lastLabelEnd = place.xs[k] + textWidth + 6;
            }
        }
        painter.setPen(QColor(0xd8, 0xd8, 0xd8));
        painter.drawLine(QPointF(place.xs.back(), place.lanesTop - 2),
                         QPointF(place.xs.back(), lanesBottom));

        // Only the lanes in view.
        const double fromLane = std::floor((exposed.top() - place.lanesTop) / kLanePitch);
        const double toLane = std::ceil((exposed.bottom() - place.lanesTop) / kLanePitch);
        // The lane range covering the exposed rows, widened by one and clamped to the section, so
        // only lanes in view are drawn.
        const auto firstLane = static_cast<std::size_t>(std::max(fromLane, 0.0));
        const std::size_t endLane = std::min(
            section.lanes.size(), static_cast<std::size_t>(std::max(toLane + 1, 0.0)));
        for (std::size_t l = firstLane; l < endLane; ++l) {
            const fleet::MapLane& lane = section.lanes[l];
            const double top = place.lanesTop + static_cast<double>(l) * kLanePitch;
            const QColor colour = controllerColour(lane.controller);
            // The label: the controller's colour as a swatch, its name and the output.
            painter.fillRect(QRectF(kMargin, top + 2, kLaneHeight - 4, kLaneHeight - 4), colour);
            painter.setPen(Qt::black);
            const QString label = names_.value(static_cast<qsizetype>(lane.controller)) +
                                  QStringLiteral(" out %1").arg(lane.output);
            painter.drawText(
                QRectF(kMargin + kLaneHeight, top, labelWidth_ - kLaneHeight - 4, kLaneHeight),
                Qt::AlignLeft | Qt::AlignVCenter,
                metrics.elidedText(label, Qt::ElideMiddle, labelWidth_ - kLaneHeight - 4));

            const double x0 = xIn(place, lane.bar.start);
            const double x1 = std::max(xIn(place, lane.bar.end), x0 + 1);
            painter.fillRect(QRectF(x0, top, x1 - x0, kLaneHeight), colour);
            painter.setPen(colour.darker(140));
            painter.drawRect(QRectF(x0, top, x1 - x0, kLaneHeight));
            // Overlaps are painted after the bar so the warning colour lies on top.
            for (const fleet::MapOverlap& overlap : lane.overlaps) {
                const double o0 = xIn(place, overlap.stretch.start);
                const double o1 = std::max(xIn(place, overlap.stretch.end), o0 + 1);
                painter.fillRect(QRectF(o0, top, o1 - o0, kLaneHeight), warningColour());
            }
        }
    }
    painter.restore();
}

UniverseMapPicture::Hit UniverseMapPicture::hitAt(QPointF point) const {
    for (std::size_t s = 0; s < layout_.sections.size(); ++s) {
        const fleet::MapSection& section = layout_.sections[s];
        const SectionPlace& place = places_[s];
        if (point.y() < place.lanesTop) continue;
        // The lane under the point comes from dividing its depth below lanesTop by the pitch.
        const auto l = static_cast<std::size_t>((point.y() - place.lanesTop) / kLanePitch);
        if (l >= section.lanes.size()) continue;
        const double top = place.lanesTop + static_cast<double>(l) * kLanePitch;
        // A point in the space between two lanes hits nothing, and no later section is tried.
        if (point.y() > top + kLaneHeight) return {};
        const fleet::MapLane& lane = section.lanes[l];
        const QString name = names_.value(static_cast<qsizetype>(lane.controller));
        // Overlaps are tested before the bar, so a point on one reports the conflict's text rather
        // than the output.
        for (const fleet::MapOverlap& overlap : lane.overlaps) {
            if (point.x() >= xIn(place, overlap.stretch.start) &&
                point.x() <= std::max(xIn(place, overlap.stretch.end),
                                      xIn(place, overlap.stretch.start) + 1)) {
                return {lane.row, conflictTexts_.value(static_cast<qsizetype>(overlap.conflict))};
            }
        }
        const double x0 = xIn(place, lane.bar.start);
        if (point.x() >= x0 && point.x() <= std::max(xIn(place, lane.bar.end), x0 + 1)) {
            return {lane.row, QStringLiteral("Output %1 of %2: %3")
                                  .arg(lane.output)
                                  .arg(name, rangeText(rows_[lane.row]))};
        }
        for (std::size_t k = 0; k < section.columns.size(); ++k) {
            if (section.columns[k].gap && point.x() >= place.xs[k] && point.x() < place.xs[k + 1]) {
                // A gap column reports no row, only which universes are unused.
                return {std::nullopt, QStringLiteral("Universes %1 unused")
                                          .arg(universesText(section.columns[k]))};
            }
        }
        return {};
    }
    return {};
}

bool writeUniverseMap(const UniverseMapPicture& picture, const QString& path, QString& error) {
    // Compared in lower case, so map.PNG is accepted.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("svg") && suffix != QLatin1String("png")) {
        error = QStringLiteral("the map is written as .svg or .png, not \"%1\"").arg(path);
        return false;
    }
    // QSaveFile replaces the target only on commit(), so every early return leaves an existing
    // file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    const QSize size = picture.size();
    bool drawn = true;
    if (suffix == QLatin1String("svg")) {
        // The SVG device is closed when svg leaves this block, before the file is committed below.
        SvgOutput svg(&file, size, QStringLiteral("Universe map"));
        if (!svg.device()) {
            error = QStringLiteral("%1: %2").arg(path, svg.error());
            return false;
        }
        QPainter painter;
        drawn = painter.begin(svg.device());
        if (drawn) {
            picture.paint(painter);
            drawn = painter.end();
        }
    } else {
        // RGB32 has no alpha; paint() fills the area white first.
        QImage image(size, QImage::Format_RGB32);
        QPainter painter;
        drawn = painter.begin(&image);
        if (drawn) {
            picture.paint(painter);
            drawn = painter.end() && image.save(&file, "PNG");
        }
    }
    if (!drawn || !file.commit()) {
        // The file's own error is preferred; otherwise painting or encoding failed.
        error = QStringLiteral("%1: %2").arg(
            path, file.error() != QFileDevice::NoError ? file.errorString()
                                                       : QStringLiteral("the map could not be drawn"));
        return false;
    }
    return true;
}

}  // namespace glintra::map
