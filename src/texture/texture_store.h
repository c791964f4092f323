#pragma once

#include <cstdint>
#include <string>

#include "base/color.h"
#include "base/image.h"
#include "base/status.h"
#include "render/render_settings.h"

namespace quorix {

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

    Image TexBitmap;
    Image TexColored;
    std::int32_t TexWidth = 0;
    std::int32_t TexHeight = 0;
    ColorWord TexAverageColor = 0;
    std::int32_t TexAverageHue = 0;
    std::int32_t TexAverageSaturation = 0;
    std::int32_t TexAverageLightness = 0;

    // Reads a texture file through the reader its extension chooses (readPictureFile: PNG, whose
    // alpha is ignored, JPEG, otherwise BMP whatever the extension). Switches the texture on. On
    // failure the store and the settings stay exactly as they were and the status carries the
    // reader's reason.
    Status LoadTexture(const std::string& fileName);

    // Sets TexAverageColor and the mean hue, saturation and lightness from TexBitmap.
    void ComputeTexAverage();

    // Recolours TexBitmap into TexColored towards `color`.
    void ColorizeTex(ColorWord color);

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
};

// True when the file name's extension (from the last dot of its last path component) is ".JPG"
// in any letter case.
bool hasJpegExtension(const std::string& fileName);

}  // namespace quorix
