// Draws the program's pictures: a wordmark logo per brand, the three severity pictures of
// the diagnostics list and the application icon for the desktop's menus (PNG in several sizes
// and SVG, from the same shapes). Run by scripts/draw-images; what it writes is committed.
//
//   draw-images IMAGES_FOLDER [ICON_THEME_FOLDER]
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "model/Brand.h"

namespace {

void drawLogo(const glintra::BrandInfo& brand, const QString& folder) {
    // Drawn at twice the shown size and smoothed down to it: the edges stay fine, and the
    // program shows the picture as it is stored, with nothing to scale while it starts.
    const int w = brand.logoWidth * 2, h = brand.logoHeight * 2;
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // A row of five pixel dots fading from red through green to blue: LEDs on a strip.
    const QColor dots[] = {QColor(230, 57, 70), QColor(244, 162, 97), QColor(42, 157, 143),
                           QColor(69, 123, 157), QColor(29, 53, 87)};
    const int dot = h / 7;
    for (int i = 0; i < 5; ++i) {
        p.setBrush(dots[i]);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(h * 0.12 + i * dot * 1.35, h * 0.12, dot, dot));
    }

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(static_cast<int>(h * 0.5));
    font.setLetterSpacing(QFont::PercentageSpacing, 104);
    QFontMetricsF metrics(font);
    const QString word = QString::fromLatin1(brand.wordmark);
    // Shrink the word until it fits the logo's width.
    while (metrics.horizontalAdvance(word) > w * 0.94 && font.pixelSize() > 8) {
        font.setPixelSize(font.pixelSize() - 2);
        metrics = QFontMetricsF(font);
    }
    QPainterPath path;
    path.addText(h * 0.12, h * 0.88, font, word);
    QLinearGradient fill(0, 0, w, 0);
    fill.setColorAt(0, QColor(29, 53, 87));
    fill.setColorAt(1, QColor(42, 157, 143));
    p.fillPath(path, fill);
    p.end();
    image
        .scaled(brand.logoWidth, brand.logoHeight, Qt::IgnoreAspectRatio,
                Qt::SmoothTransformation)
        .save(folder + QStringLiteral("/%1.png").arg(brand.logoResource));
}

void drawSeverity(const QString& name, const QColor& colour, const QString& mark, bool triangle,
                  const QString& folder) {
    const int s = 64;
    QImage image(s, s, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(130), 3));
    p.setBrush(colour);
    if (triangle) {
        const QPointF corners[] = {{s / 2.0, 4}, {s - 4.0, s - 6.0}, {4, s - 6.0}};
        p.drawPolygon(corners, 3);
    } else {
        p.drawEllipse(QRectF(4, 4, s - 8, s - 8));
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(triangle ? 34 : 38);
    p.setFont(font);
    p.setPen(triangle ? Qt::black : Qt::white);
    p.drawText(QRectF(0, triangle ? 8 : 0, s, s), Qt::AlignCenter, mark);
    p.end();
    image.save(folder + QStringLiteral("/Severity%1.png").arg(name));
}

// The application icon on a 256-unit square: a dark tile holding a three-by-three block of
// pixel LEDs lit in the logo's colours.
struct IconDot {
    int x, y;
    const char* colour;
};
constexpr int kIconUnits = 256;
constexpr int kTileOrigin = 16, kTileSize = 224, kTileRadius = 40, kDotRadius = 24;
constexpr const char* kTileColour = "#1d3557";
constexpr IconDot kIconDots[] = {
    {68, 68, "#e63946"},  {128, 68, "#f4a261"},  {188, 68, "#e9c46a"},
    {68, 128, "#f4a261"}, {128, 128, "#e9c46a"}, {188, 128, "#2a9d8f"},
    {68, 188, "#e9c46a"}, {128, 188, "#2a9d8f"}, {188, 188, "#457b9d"},
};
const QString kIconName = QStringLiteral("org.glintra.GlintraConfig");

void drawIconPng(int size, const QString& themeFolder) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / double(kIconUnits), size / double(kIconUnits));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(QString::fromLatin1(kTileColour)));
    p.drawRoundedRect(QRectF(kTileOrigin, kTileOrigin, kTileSize, kTileSize), kTileRadius,
                      kTileRadius);
    for (const IconDot& dot : kIconDots) {
        p.setBrush(QColor(QString::fromLatin1(dot.colour)));
        p.drawEllipse(QPointF(dot.x, dot.y), kDotRadius, kDotRadius);
    }
    p.end();
    const QString folder = themeFolder + QStringLiteral("/%1x%1/apps").arg(size);
    QDir().mkpath(folder);
    image.save(folder + u'/' + kIconName + QStringLiteral(".png"));
}

void writeIconSvg(const QString& themeFolder) {
    QString svg = QStringLiteral(
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                      "viewBox=\"0 0 %1 %1\">\n"
                      "  <rect x=\"%2\" y=\"%2\" width=\"%3\" height=\"%3\" rx=\"%4\" "
                      "fill=\"%5\"/>\n")
                      .arg(kIconUnits)
                      .arg(kTileOrigin)
                      .arg(kTileSize)
                      .arg(kTileRadius)
                      .arg(QString::fromLatin1(kTileColour));
    for (const IconDot& dot : kIconDots) {
        svg += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n")
                   .arg(dot.x)
                   .arg(dot.y)
                   .arg(kDotRadius)
                   .arg(QString::fromLatin1(dot.colour));
    }
    svg += QStringLiteral("</svg>\n");
    const QString folder = themeFolder + QStringLiteral("/scalable/apps");
    QDir().mkpath(folder);
    QFile file(folder + u'/' + kIconName + QStringLiteral(".svg"));
    if (file.open(QIODevice::WriteOnly)) file.write(svg.toUtf8());
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    for (uint8_t brand = 0; brand <= 6; ++brand) drawLogo(glintra::brandInfo(brand), folder);
    drawSeverity(QStringLiteral("Error"), QColor(200, 40, 40), QStringLiteral("\u2715"), false,
                 folder);
    drawSeverity(QStringLiteral("Warning"), QColor(245, 190, 40), QStringLiteral("!"), true,
                 folder);
    drawSeverity(QStringLiteral("Info"), QColor(40, 110, 200), QStringLiteral("i"), false, folder);
    if (argc > 2) {
        const QString themeFolder = QString::fromLocal8Bit(argv[2]);
        for (int size : {16, 24, 32, 48, 64, 128, 256}) drawIconPng(size, themeFolder);
        writeIconSvg(themeFolder);
    }
    return 0;
}
