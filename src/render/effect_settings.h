#pragma once

#include "base/color.h"

namespace quorix {

// A shadow cast by the outline: the outline moved by (x, y), grown by `spread` (shrunk when
// negative), blurred by `blur` and laid in `color` with `opacity` percent. Beneath the shape
// (a drop shadow) or inside its outline (an inner shadow, cast by everything outside the moved
// outline). Lengths in pixels.
struct ShadowLook {
    int x = 0;
    int y = 0;
    int blur = 0;
    int spread = 0;
    ColorWord color = 0;
    int opacity = 0;  // 0..100; 0 is no shadow

    friend bool operator==(const ShadowLook&, const ShadowLook&) = default;
};

// A glow around the outline: the outline blurred by `size`, without offset.
struct GlowLook {
    int size = 0;
    ColorWord color = 0;
    int opacity = 0;  // 0..100; 0 is no glow

    friend bool operator==(const GlowLook&, const GlowLook&) = default;
};

// A crisp ring `width` pixels wide, `gap` pixels outside the outline.
struct RingLook {
    int gap = 0;
    int width = 0;  // 0 is no ring
    ColorWord color = 0;

    friend bool operator==(const RingLook&, const RingLook&) = default;
};

// The looks drawn around and inside a shape besides its surface. The defaults draw nothing.
struct ShapeEffects {
    ShadowLook dropShadow;
    ShadowLook innerShadow;
    GlowLook glow;
    RingLook ring;

    friend bool operator==(const ShapeEffects&, const ShapeEffects&) = default;
};

}  // namespace quorix
