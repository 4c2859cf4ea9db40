#pragma once

#include <QSize>
#include <QString>

class QIODevice;
class QPaintDevice;

namespace glintra::map {

// A paint device that writes what is painted on it to `out` as SVG. Qt SVG lives in the
// module glintra_map_svg, loaded on first use from the program's own folder or the package's
// private library folder, so that programs start without loading Qt SVG.
class SvgOutput {
  public:
    SvgOutput(QIODevice* out, QSize size, const QString& title);
    ~SvgOutput();
    SvgOutput(const SvgOutput&) = delete;
    SvgOutput& operator=(const SvgOutput&) = delete;

    // Null when the module could not be loaded; `error()` then says why.
    QPaintDevice* device() const { return device_; }
    const QString& error() const { return error_; }

  private:
    QPaintDevice* device_ = nullptr;
    void (*close_)(QPaintDevice*) = nullptr;
    QString error_;
};

}  // namespace glintra::map
