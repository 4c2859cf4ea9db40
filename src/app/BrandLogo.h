#pragma once

#include <QPixmap>

#include "model/Brand.h"

namespace glintra {

// The brand's logo as the program carries it, at the size its windows show it; a null
// pixmap for a logo the program does not have.
QPixmap brandLogo(const BrandInfo& brand);

}  // namespace glintra
