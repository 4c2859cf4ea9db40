// Draws the program's pictures: a wordmark logo per brand and the three severity pictures of
// the diagnostics list. Run once by scripts/draw-images; the PNGs it writes are committed.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "model/Brand.h"

namespace {

void drawLogo(const glintra::BrandInfo& brand, const QString& folder) {
    // Twice the shown size, so the picture stays sharp when scaled.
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
    image.save(folder + QStringLiteral("/%1.png").arg(brand.logoResource));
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
    return 0;
}
