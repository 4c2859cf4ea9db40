#include "app/BrandLogo.h"

#include <QImage>
#include <QImageReader>
#include <QSize>

namespace glintra {

QPixmap brandLogo(const BrandInfo& brand) {
    // The logos are our own PNG files: named as such, Qt's built-in reader takes them at once.
    // Left to guess from the content, Qt would first load every image-format plugin installed
    // and ask each whether it knows the file, which costs the main window's first paint more
    // than the decoding itself.
    QImageReader reader(QStringLiteral(":/images/%1.png").arg(brand.logoResource), "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    // Stored at the size shown (scripts/draw-images), so nothing is scaled while the program
    // starts; a picture of another size is fitted all the same.
    const QSize shown(brand.logoWidth, brand.logoHeight);
    if (!image.isNull() && image.size() != shown) {
        image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return QPixmap::fromImage(std::move(image));
}

}  // namespace glintra
