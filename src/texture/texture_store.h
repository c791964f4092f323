#pragma once

#include <cstdint>
#include <string>

#include "base/color.h"
#include "base/image.h"
#include "base/status.h"
#include "render/render_settings.h"

namespace quorix {

// The mean colour of a texture and that colour's hue, saturation and lightness.
struct TextureMean {
    ColorWord color = 0;
    std::int32_t hue = 0;
    std::int32_t saturation = 0;
    std::int32_t lightness = 0;
};

// The mean of `texture`'s pixels, each channel rounded down. `texture` must not be empty.
TextureMean ComputeTexAverage(const Image& texture);

// Writes into `out`, which has `texture`'s size, `texture` recoloured towards `color` as a texture
// whose mean is `mean`: the mean's hue, saturation and lightness are moved onto the colour's and
// every texel is moved by as much. Throws std::bad_alloc with `out` untouched when its working
// memory cannot be had.
void ColorizeTex(const Image& texture, const TextureMean& mean, ColorWord color, Image& out);

// The one current texture: as read from its file, as painted (a copy or its recoloured
// version), and its mean colour. It reads and writes SurfaceColor, UseTexture and
// ColorizeTexture of the render settings it is bound to.
//
// Invariants: ColorizeTexture implies UseTexture; UseTexture implies a loaded texture of at
// least 1 x 1 with TexBitmap and TexColored of equal size; with ColorizeTexture off TexColored
// equals TexBitmap.
//
// Tiling: document pixel (x, y) takes texel (x mod TexWidth, y mod TexHeight) of TexColored.
class TextureStore {
  public:
    explicit TextureStore(RenderSettings& settings) : settings_(settings) {}

    // Read-only views; the store's methods below are the only way to change them.
    const Image& TexBitmap() const { return texBitmap_; }
    const Image& TexColored() const { return texColored_; }
    std::int32_t TexWidth() const { return texWidth_; }
    std::int32_t TexHeight() const { return texHeight_; }
    ColorWord TexAverageColor() const { return mean_.color; }
    std::int32_t TexAverageHue() const { return mean_.hue; }
    std::int32_t TexAverageSaturation() const { return mean_.saturation; }
    std::int32_t TexAverageLightness() const { return mean_.lightness; }

    // Reads a texture file through the reader its extension chooses (readPictureFile: PNG and
    // WebP, whose alpha is ignored, JPEG, otherwise BMP whatever the extension). Switches the
    // texture on. On failure the store and the settings stay exactly as they were and the status
    // carries the reader's reason.
    Status LoadTexture(const std::string& fileName);

    // Switches colourising on (the surface colour becomes the texture's mean) or off (the
    // texture is shown as read). Throws std::bad_alloc with nothing changed when the memory for
    // the plain copy cannot be had.
    void SetColorizeTexture(bool on);

    // A newly chosen surface colour: recolours the texture when colourising, otherwise drops the
    // texture in favour of the plain colour. Throws std::bad_alloc with nothing changed when the
    // recolouring's memory cannot be had.
    void SetSurfaceColor(ColorWord color);

    // Makes `image` the texture, as a successful load does. `image` must not be empty.
    void placeTexture(Image image);

  private:
    RenderSettings& settings_;
    Image texBitmap_;
    Image texColored_;
    std::int32_t texWidth_ = 0;
    std::int32_t texHeight_ = 0;
    TextureMean mean_;
};

// True when the file name's extension (from the last dot of its last path component) is ".JPG"
// in any letter case.
bool hasJpegExtension(const std::string& fileName);

}  // namespace quorix
