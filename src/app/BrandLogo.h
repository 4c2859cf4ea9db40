#pragma once

#include <QPixmap>

#include "model/Brand.h"

namespace glintra {

// The brand's logo from the program's resources, at the size its windows show it.
QPixmap brandLogo(const BrandInfo& brand);

}  // namespace glintra
