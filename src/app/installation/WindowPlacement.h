#pragma once

#include <QList>
#include <QRect>

namespace glintra::installation {

// Where a window whose place was saved as `saved` opens: there, when enough of it lies on one
// of the screens (`screens`, their available areas) to be grabbed and moved; otherwise, as
// when nothing was saved (an invalid rectangle), `fallback`'s size centred on `primary`. The
// size never exceeds the screen it opens on.
QRect placedOnScreens(const QRect& saved, const QList<QRect>& screens, const QRect& primary,
                      const QSize& fallback);

}  // namespace glintra::installation
