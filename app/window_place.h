// Where a window goes on the screen: where it was designed to be, moved only
// as far as it must to lie inside the screen's available area.
#pragma once

#include <QPoint>
#include <QRect>

namespace tessarine {

// The top-left corner for a window whose frame, title bar included, is
// `frame` as designed: moved left and up just enough that the frame lies
// inside `available`; a frame larger than the area starts at its top-left.
QPoint PlaceInside(const QRect& frame, const QRect& available);

}  // namespace tessarine
