#pragma once

#include <QWidget>
#include <functional>

#include "link/map/UniverseMapPicture.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace glintra::installation {

// The picture itself: paints the map, tells what lies under the mouse, zooms with Ctrl+wheel.
class UniverseMapCanvas : public QWidget {
    Q_OBJECT
  public:
    explicit UniverseMapCanvas(QWidget* parent = nullptr);
    map::UniverseMapPicture& picture() { return picture_; }
    // The picture changed: the canvas takes its size and paints again.
    void pictureChanged();

  signals:
    void rowClicked(std::size_t row);
    // Ctrl+wheel: +1 a step in, -1 a step out, around this point of the canvas.
    void zoomStep(int steps, QPoint around);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    map::UniverseMapPicture picture_;
};

// The universe map page of the installation window: the map in a scroll area, zoom buttons and
// "Export Map..." (SVG or PNG).
class UniverseMapView : public QWidget {
    Q_OBJECT
  public:
    // Asks where to save; an empty text when the user cancelled. A file dialog in the program.
    using SaveFileChooser = std::function<QString(QWidget* parent)>;
    static constexpr double kZoomStep = 1.25;

    explicit UniverseMapView(QWidget* parent = nullptr);

    void setPatch(std::span<const TGlintraCtrl> controllers, std::span<const fleet::PatchRow> rows,
                  std::span<const fleet::Conflict> conflicts);
    // Shades the universes that receive data now.
    void setReceivingUniverses(std::set<map::ProtocolUniverse> universes);
    const map::UniverseMapPicture& picture() const;
    UniverseMapCanvas& canvas() { return *canvas_; }

    void zoomIn();
    void zoomOut();
    void setSaveFileChooser(SaveFileChooser chooser) { chooseFile_ = std::move(chooser); }
    // Writes the map to `path` (.svg or .png); false after telling the user why.
    bool exportTo(const QString& path);

  signals:
    // A bar was clicked: the patch row of its output.
    void rowClicked(std::size_t row);

  private:
    void zoomBy(double factor, QPoint around);
    void exportClicked();

    SaveFileChooser chooseFile_;
    UniverseMapCanvas* canvas_ = nullptr;
    QScrollArea* scrollMap = nullptr;
    QPushButton* btnMapZoomIn = nullptr;
    QPushButton* btnMapZoomOut = nullptr;
    QPushButton* btnExportMap = nullptr;
    QLabel* lblMapHint = nullptr;
};

}  // namespace glintra::installation
