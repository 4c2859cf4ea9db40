#pragma once

#include <QColor>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "model/GlintraCtrl.h"
#include "rules/fleet/PatchConflicts.h"
#include "rules/fleet/PatchRows.h"
#include "rules/fleet/UniverseMapLayout.h"

class QPainter;

namespace glintra::map {

// A protocol's universe, as the shading of universes that receive data names it.
using ProtocolUniverse = std::pair<uint8_t, int64_t>;

// The universe map drawn with QPainter (Qt Gui only), for the installation window and for
// `glintra patch --map`: per protocol a title, the universes along the axis (a hatched column
// for each run of unused ones), and one lane per output with a bar over its channels in its
// controller's colour, labelled with the controller and the output; the stretches two outputs
// share are drawn in the warning colour.
class UniverseMapPicture {
  public:
    // Pixels a used universe takes along the axis at zoom 1.
    static constexpr double kColumnWidth = 48;
    static constexpr int kLaneHeight = 16;
    static constexpr int kLanePitch = 19;

    // Takes the fleet: its records (for names), the patch rows made from them and the
    // conflicts found among them. Names and texts are copied: the records need not live on.
    void setPatch(std::span<const TGlintraCtrl> controllers, std::span<const fleet::PatchRow> rows,
                  std::span<const fleet::Conflict> conflicts);
    // Universes that receive data now: their columns are shaded.
    void setReceivingUniverses(std::set<ProtocolUniverse> universes);
    const std::set<ProtocolUniverse>& receivingUniverses() const { return receiving_; }
    // 1 draws a used universe kColumnWidth pixels wide; bounded to [kMinZoom, kMaxZoom].
    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 20;
    void setZoom(double zoom);
    double zoom() const { return zoom_; }

    bool empty() const { return layout_.sections.empty(); }
    QSize size() const;
    // Draws the whole map, or only what lies in `exposed` (a window repainting part of it):
    // a fleet of thousands of outputs is not drawn whole for every scroll step.
    void paint(QPainter& painter, const QRectF& exposed = {}) const;

    // What lies under a point: the patch row of the bar there (none off the bars) and the text
    // to show for it (the conflict's text over an overlap).
    struct Hit {
        std::optional<std::size_t> row;
        QString text;
    };
    Hit hitAt(QPointF point) const;
    // Where the lane of this patch row is drawn, and the stretch [start, end) of it in column
    // positions; empty when the row has no lane.
    QRectF laneRect(std::size_t row) const;
    double xOf(std::size_t row, double position) const;
    // The bar of this patch row's output; empty when the row has no lane.
    QRectF barRect(std::size_t row) const;

    static QColor warningColour();
    static QColor gapColour();
    static QColor receivingColour();
    // Controllers told apart by colour: neighbours in the list get hues far apart.
    static QColor controllerColour(std::size_t controller);
    // Each controller's name as its lanes are labelled: "Nickname (10.0.0.5)" or the model.
    const QStringList& controllerNames() const { return names_; }

  private:
    struct SectionPlace {
        double top = 0;             // the title's top
        double lanesTop = 0;        // the first lane's top
        std::vector<double> xs;     // each column's left edge, and the end after the last
    };
    void place();
    double columnWidth(const fleet::MapColumn& column) const;
    double xIn(const SectionPlace& place, double position) const;
    // Section and lane of a patch row.
    std::optional<std::pair<std::size_t, std::size_t>> laneOf(std::size_t row) const;

    fleet::UniverseMapLayout layout_;
    std::vector<fleet::PatchRow> rows_;
    QStringList names_;
    QStringList conflictTexts_;
    std::set<ProtocolUniverse> receiving_;
    std::vector<SectionPlace> places_;
    double zoom_ = 1;
    double labelWidth_ = 0;
    double width_ = 0;
    double height_ = 0;
};

// Writes the map as SVG or PNG, chosen by the file name's suffix (".svg", ".png"), replacing
// the file atomically. False with the reason in `error`.
bool writeUniverseMap(const UniverseMapPicture& picture, const QString& path, QString& error);

}  // namespace glintra::map
