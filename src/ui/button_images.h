#pragma once

#include <QImage>
#include <vector>

#include "base/color.h"

namespace quorix {

// The 24 x 24 pictures of the tool windows' buttons (ImageList1), rendered with the relief
// renderer itself so that each button shows what it makes. Pairs share a shape: the even index
// is the choice shown as selected (blue), the odd one as not selected (tan).
//    0 /  1  raised disc with an arched edge
//    2 /  3  sunken disc
//    4 /  5  ring: the edge alone, the middle transparent
//    6 /  7  square surface with a transparent circular hole (outer area only)
//    8 /  9  square surface with a disc inside it (inner and outer area)
//   10 / 11  disc with a straight bevelled edge
//   12       colour wheel (choose colour)
//   13       grey texture sample (choose texture)
constexpr int kButtonImageSize = 24;
constexpr int kButtonImageCount = 14;

constexpr ColorWord kSelectedButtonColor = makeColor(58, 110, 220);
constexpr ColorWord kUnselectedButtonColor = makeColor(196, 160, 112);

// The pictures in format ARGB32_Premultiplied; rendered on the first call, then kept.
const std::vector<QImage>& ImageList1();

// Renders the pictures anew.
std::vector<QImage> renderButtonImages();

}  // namespace quorix
