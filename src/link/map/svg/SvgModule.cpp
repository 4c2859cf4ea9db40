// The paint device that writes SVG, in a module of its own: Qt SVG is loaded when a map is
// first written as SVG, not whenever the programs start (see link/map/SvgOutput).
#include <QIODevice>
#include <QRect>
#include <QString>
#include <QSvgGenerator>

extern "C" Q_DECL_EXPORT QPaintDevice* glintra_svg_open(QIODevice* out, int width, int height,
                                                        const QString* title) {
    auto* svg = new QSvgGenerator;
    svg->setOutputDevice(out);
    svg->setSize(QSize(width, height));
    svg->setViewBox(QRect(0, 0, width, height));
    if (title) svg->setTitle(*title);
    return svg;
}

extern "C" Q_DECL_EXPORT void glintra_svg_close(QPaintDevice* device) {
    delete static_cast<QSvgGenerator*>(device);
}
