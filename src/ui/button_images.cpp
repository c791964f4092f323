#include "ui/button_images.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "document/document.h"
#include "render/hsl.h"
#include "render/rasteriser.h"
#include "render/render_settings.h"
#include "render/undo_history.h"

namespace quorix {

namespace {

constexpr int kSize = kButtonImageSize;

// One picture: which areas, relief and profile, the outline's corners (press and release
// points, both inclusive), depth and corner radius, and the surface.
struct Picture {
    bool innerArea;
    bool outerArea;
    Relief relief;
    Profile profile;
    int x0, y0, x1, y1;
    int depth;
    int cornerRadius;
    ColorWord color;
    const Image* texture;  // tiled from the picture's top-left corner, or null
};

// A hue circle: hue from the angle around the centre, full saturation, lightness from the
// distance (white in the middle, full colour at the rim).
Image makeColorWheel() {
    Image wheel(kSize, kSize, 0);
    const double centre = kSize / 2.0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double dx = x + 0.5 - centre;
            const double dy = y + 0.5 - centre;
            const double angle = std::atan2(-dy, dx);  // counter-clockwise, 0 to the right
            double turn = angle / (2 * std::numbers::pi);
            if (turn < 0)
                turn += 1;
            const auto hue = static_cast<std::int32_t>(turn * 2400) % 2400;
            const double radius = std::min(1.0, std::hypot(dx, dy) / (centre - 1));
            const auto lightness = static_cast<std::int32_t>(2400 - 1200 * radius);
            const Rgb rgb = HSLToRGB(hue, 2400, std::clamp(lightness, 1200, 2400));
            wheel.setPixel(x, y, makeColor(rgb.red, rgb.green, rgb.blue));
        }
    }
    return wheel;
}

// A grey, stone-like sample: fixed pseudo-random specks over a mid grey, so the picture is the
// same on every run.
Image makeGreyTexture() {
    Image texture(kSize, kSize, 0);
    std::uint32_t state = 0x2545F491u;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int grey = 112 + static_cast<int>(state % 72u) + ((x / 6 + y / 6) % 2) * 16;
            texture.setPixel(x, y, makeColor(grey, grey, grey));
        }
    }
    return texture;
}

// The picture's 24 x 24 pixels rendered over a plain background.
Image renderOn(const Picture& p, ColorWord background) {
    Document document;
    NewPicture(document, background);
    UndoHistory history;
    RenderSettings settings;
    ShapeParameters parameters;
    parameters.set(ShapeParameter::Depth, p.depth);
    parameters.set(ShapeParameter::Radius, p.cornerRadius);
    parameters.setArea(p.innerArea, p.outerArea);
    parameters.setRelief(p.relief);
    parameters.setProfile(p.profile);
    captureRenderSettings(settings, parameters);
    settings.SurfaceColor = p.color;
    settings.UseTexture = p.texture != nullptr;
    // The pictures are small and the settings fixed, so a failure here is a programming error;
    // the picture then stays plain background, that is, transparent.
    (void)RenderShape(document, history, settings, p.texture, p.x0, p.y0, p.x1, p.y1);
    Image picture(kSize, kSize, 0);
    picture.copyFrom(document.WorkBitmap, 0, 0, 0, 0, kSize, kSize);
    return picture;
}

// Rendered once over black and once over white, a pixel keeps of the background exactly the
// share that the shape leaves uncovered: that share is the difference of the two renders over
// 255, and the render over black is the picture's colour already multiplied by its coverage.
QImage matte(const Picture& p) {
    const Image onBlack = renderOn(p, makeColor(0, 0, 0));
    const Image onWhite = renderOn(p, makeColor(255, 255, 255));
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kSize; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kSize; ++x) {
            const ColorWord b = onBlack.pixel(x, y);
            const ColorWord w = onWhite.pixel(x, y);
            const int uncovered =
                (redOf(w) - redOf(b)) + (greenOf(w) - greenOf(b)) + (blueOf(w) - blueOf(b));
            const int alpha = std::clamp(255 - (uncovered + 1) / 3, 0, 255);
            line[x] = qRgba(std::min(redOf(b), alpha), std::min(greenOf(b), alpha),
                            std::min(blueOf(b), alpha), alpha);
        }
    }
    return image;
}

}  // namespace

std::vector<QImage> renderButtonImages() {
    const Image wheel = makeColorWheel();
    const Image grey = makeGreyTexture();
    std::vector<QImage> images;
    images.reserve(kButtonImageCount);
    // Shapes of the six pairs; each is rendered in the selected and the unselected colour.
    const Picture shapes[] = {
        {true, false, Relief::Raised, Profile::Arched, 1, 1, 22, 22, 5, 11, kSelectedButtonColor,
         nullptr},
        {true, false, Relief::Sunken, Profile::Arched, 1, 1, 22, 22, 5, 11, kSelectedButtonColor,
         nullptr},
        {false, false, Relief::Raised, Profile::Arched, 4, 4, 19, 19, 3, 8, kSelectedButtonColor,
         nullptr},
        {false, true, Relief::Raised, Profile::Arched, 5, 5, 18, 18, 5, 7, kSelectedButtonColor,
         nullptr},
        {true, true, Relief::Raised, Profile::Arched, 5, 5, 18, 18, 5, 7, kSelectedButtonColor,
         nullptr},
        {true, false, Relief::Raised, Profile::Bevel, 1, 1, 22, 22, 5, 11, kSelectedButtonColor,
         nullptr},
    };
    for (const Picture& shape : shapes) {
        Picture selected = shape;
        selected.color = kSelectedButtonColor;
        images.push_back(matte(selected));
        Picture unselected = shape;
        unselected.color = kUnselectedButtonColor;
        images.push_back(matte(unselected));
    }
    images.push_back(
        matte({true, false, Relief::Raised, Profile::Arched, 1, 1, 22, 22, 3, 11, 0, &wheel}));
    images.push_back(
        matte({true, false, Relief::Raised, Profile::Arched, 2, 2, 21, 21, 3, 4, 0, &grey}));
    return images;
}

const std::vector<QImage>& ImageList1() {
    static const std::vector<QImage> images = renderButtonImages();
    return images;
}

}  // namespace quorix
