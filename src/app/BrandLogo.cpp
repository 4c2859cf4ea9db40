#include "app/BrandLogo.h"

#include <QImage>
#include <QSize>

#include "app/startup/LogoPixels.h"

namespace glintra {

QPixmap brandLogo(const BrandInfo& brand) {
    // The program carries its logos as pixels (tools/logo_pixels.cpp): nothing is decoded,
    // and no image-format plugin is looked for, while the main window starts.
    const startup::LogoPixels* logo = startup::logoPixels(brand.logoResource);
    if (!logo) return {};
    QImage image(reinterpret_cast<const uchar*>(logo->argb), logo->width, logo->height,
                 logo->width * 4, QImage::Format_ARGB32_Premultiplied);
    // Drawn at the size shown (scripts/draw-images), so nothing is scaled while the program
    // starts; a picture of another size is fitted all the same.
    const QSize shown(brand.logoWidth, brand.logoHeight);
    if (image.size() != shown) {
        image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return QPixmap::fromImage(image);
}

}  // namespace glintra
