// Every brand's logo as the program carries it is the committed picture, pixel for pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include "app/BrandLogo.h"

namespace glintra {
namespace {

TEST(BrandLogo, IsTheCommittedPictureForEveryBrand) {
    for (uint8_t brand = 0; brand < 7; ++brand) {
        const BrandInfo& info = brandInfo(brand);
        SCOPED_TRACE(info.logoResource);
        const QImage committed =
            QImage(QStringLiteral(GLINTRA_IMAGES_DIR "/%1.png").arg(info.logoResource))
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(committed.isNull());
        const QImage shown =
            brandLogo(info).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(shown.size(), QSize(info.logoWidth, info.logoHeight));
        EXPECT_EQ(shown, committed);
    }
}

}  // namespace
}  // namespace glintra
