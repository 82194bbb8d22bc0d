#include "app/window_place.h"

#include <algorithm>

namespace tessarine {

QPoint PlaceInside(const QRect& frame, const QRect& available) {
  // The top and left win where the frame cannot fit: the title bar and the
  // window's start stay reachable.
  const int x = std::max(std::min(frame.left(), available.right() + 1 - frame.width()), available.left());
  const int y = std::max(std::min(frame.top(), available.bottom() + 1 - frame.height()), available.top());
  return {x, y};
}

}  // namespace tessarine
