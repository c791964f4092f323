/*
 * Turns the outline steps of a recipe (text labels, SVG icons and picture masks) into coverage
 * masks, with small helpers around them. outlineMaskOf picks the step's kind from the variant. A
 * point placement is used as it stands. Any other placement goes through boxOf, which gives either
 * the step's own box or the content box the caller passes in; contentBoxOf derives that content
 * box from a drawn shape's parameters and outline geometry. placedAt moves a step to a single
 * point, and parametersOf reaches the shape parameters that every kind of step carries.
 */
#include "app/outline_steps.h"

#include <algorithm>
#include <utility>

#include "base/overloaded.h"
#include "outline/picture_mask.h"
#include "outline/svg_mask.h"
#include "render/nine_slice.h"
#include "render/render_settings.h"
#include "render/shape_geometry.h"

namespace quorix {

namespace {

TextAlign textAlignOf(LabelAlign align) {
    switch (align) {
        case LabelAlign::Left:
            return TextAlign::Left;
        case LabelAlign::Center:
            return TextAlign::Center;
        case LabelAlign::Right:
            return TextAlign::Right;
    }
    // A value outside the three named alignments falls back to left alignment.
    return TextAlign::Left;
}

Status noContent() {
    return Status::failure(
        "\"in\": \"content\" centres in the content of the last shape drawn, and no shape with "
        "content inside its edge slope and stroke is drawn on this picture.");
}

// The box a placement names: its own, or the content's.
Status boxOf(const Placement& place, const Rect* content, Rect& box) {
    // A content placement ignores the step's own coordinates; a null or empty content box fails
    // with noContent's message instead of placing anything.
    if (place.kind == PlacementKind::Content) {
        if (content == nullptr || !content->hasContent())
            return noContent();
        box = *content;
        return Status::success();
    }
    // A placement's corners are inclusive, so the far edges are stored one past the last pixel: x1
    // = 10 and x2 = 19 give a box ten pixels wide, from 10 up to 20.
    box = Rect{place.x1, place.y1, place.x2 + 1, place.y2 + 1};
    return Status::success();
}

}  // namespace

TextLabel textLabelOf(const TextStep& step) {
    TextLabel label;
    label.text = step.text;
    label.family = step.font;
    label.fontFile = step.fontFile;
    label.bold = step.bold;
    label.italic = step.italic;
    label.size = step.size;
    label.align = textAlignOf(step.align);
    label.allowFallback = step.fontFallback;
    return label;
}

Rect contentBoxOf(const DrawnShape& shape) {
    // A fresh settings object is filled from the shape's own captured parameters, so the box
    // follows the shape as it was drawn rather than the editor's current settings.
    RenderSettings settings;
    captureRenderSettings(settings, shape.parameters);
    return shapeContentBox(shapeGeometry(settings, shape.x1, shape.y1, shape.x2, shape.y2));
}

Status outlineMaskOf(const OutlineStep& step, const Rect* content, OutlineMask& mask) {
    return std::visit(Overloaded{
                          [&](const TextStep& text) {
                              // A point anchors the label at (x1, y1); any other kind centres it
                              // in the resolved box, and a failure to resolve returns before any
                              // text is shaped.
                              TextPlacement place = TextPlacement::at(text.place.x1, text.place.y1);
                              if (text.place.kind != PlacementKind::Point) {
                                  Rect box;
                                  if (Status s = boxOf(text.place, content, box); !s.ok())
                                      return s;
                                  place = TextPlacement::centredIn(box);
                              }
                              return renderTextMask(textLabelOf(text), place, mask);
                          },
                          [&](const IconStep& icon) {
                              Rect box;
                              if (icon.place.kind == PlacementKind::Point) {
                                  int width = 0;
                                  int height = 0;
                                  // At a point the icon keeps the SVG's own size; std::max keeps
                                  // the box at least one pixel each way, so a 0 x 0 SVG placed at
                                  // (5, 5) gets the box from 5 to 6 on both axes.
                                  if (Status s = readSvgSize(icon.file, width, height); !s.ok())
                                      return s;
                                  box = Rect{icon.place.x1, icon.place.y1,
                                             icon.place.x1 + std::max(width, 1),
                                             icon.place.y1 + std::max(height, 1)};
                              } else if (Status s = boxOf(icon.place, content, box); !s.ok()) {
                                  return s;
                              }
                              return renderSvgMask(icon.file, box, mask);
                          },
                          [&](const MaskStep& picture) {
                              // A mask step never uses the content box; its own x and y place the
                              // picture's top-left pixel.
                              return readPictureMask(picture.file, picture.x, picture.y, mask);
                          },
                      },
                      step);
}

OutlineStep placedAt(OutlineStep step, int x, int y) {
    std::visit(Overloaded{
                   [&](TextStep& text) {
                       // Both corners are set to (x, y), so any earlier box or content placement
                       // is dropped.
                       text.place = Placement{PlacementKind::Point, x, y, x, y};
                   },
                   [&](IconStep& icon) {
                       icon.place = Placement{PlacementKind::Point, x, y, x, y};
                   },
                   [&](MaskStep& mask) {
                       mask.x = x;
                       mask.y = y;
                   },
               },
               step);
    // The step is taken by value, so the caller's step is left unchanged.
    return step;
}

const ShapeParameters& parametersOf(const OutlineStep& step) {
    // The returned reference points into the variant and stays valid only while `step` lives and
    // keeps the same alternative.
    return std::visit([](const auto& s) -> const ShapeParameters& { return s.parameters; }, step);
}

ShapeParameters& parametersOf(OutlineStep& step) {
    return std::visit([](auto& s) -> ShapeParameters& { return s.parameters; }, step);
}

}  // namespace quorix
