#include "texture/texture_store.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <utility>
#include <vector>

#include "base/memory_budget.h"
#include "base/worker_pool.h"
#include "codecs/bmp.h"
#include "codecs/jpeg.h"
#include "codecs/picture_file.h"
#include "render/hsl.h"

namespace quorix {

bool hasJpegExtension(const std::string& fileName) {
    const auto slash = fileName.find_last_of('/');
    const std::string last = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const auto dot = last.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = last.substr(dot);
    for (char& c : extension) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return extension == ".JPG";
}

Status TextureStore::LoadTexture(const std::string& fileName) {
    Image loaded;
    const Status status = readPictureFile(fileName, loaded, nullptr);
    if (!status.ok())
        return status;
    if (loaded.empty())
        return Status::failure("The texture image has no pixels.");
    try {
        placeTexture(std::move(loaded));
    } catch (const MemoryBudgetExceeded& e) {
        return Status::failure(e.what());
    } catch (const std::bad_alloc&) {
        return Status::failure("There is not enough memory for this texture.");
    }
    return Status::success();
}

void TextureStore::placeTexture(Image image) {
    Image colored(image);  // the only allocation; nothing has changed if it fails
    texBitmap_ = std::move(image);
    texColored_ = std::move(colored);
    texWidth_ = texBitmap_.width();
    texHeight_ = texBitmap_.height();
    mean_ = ComputeTexAverage(texBitmap_);
    settings_.UseTexture = true;
    // A new texture counts as colourised to its own mean colour.
    if (settings_.ColorizeTexture)
        settings_.SurfaceColor = mean_.color;
}

TextureMean ComputeTexAverage(const Image& texture) {
    const int width = texture.width();
    const int height = texture.height();
    std::uint64_t red = 0;
    std::uint64_t green = 0;
    std::uint64_t blue = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = texture.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            blue += p[0];
            green += p[1];
            red += p[2];
        }
    }
    const std::uint64_t count =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    const auto meanRed = static_cast<std::int32_t>(red / count);
    const auto meanGreen = static_cast<std::int32_t>(green / count);
    const auto meanBlue = static_cast<std::int32_t>(blue / count);
    const Hsl hsl = RGBToHSL(meanRed, meanGreen, meanBlue);
    TextureMean mean;
    mean.color = makeColor(meanRed, meanGreen, meanBlue);
    mean.hue = hsl.hue;
    mean.saturation = hsl.saturation;
    mean.lightness = hsl.lightness;
    return mean;
}

namespace {

// Gain of one channel, 2400 meaning x1, mapping the reference channel onto the target. A
// reference of 0 or below (black or nearly black targets on a grey texture) counts as 1: the gain
// then follows on continuously from a reference of 1, is 0 for a black target channel, and the
// channel is capped at 255 afterwards.
std::int32_t channelGain(std::int32_t target, std::int32_t reference) {
    return target * 2400 / std::max(reference, 1);
}

std::uint8_t toByte(std::int32_t v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

void ColorizeTex(const Image& texture, const TextureMean& mean, ColorWord color, Image& out) {
    const std::int32_t cR = redOf(color);
    const std::int32_t cG = greenOf(color);
    const std::int32_t cB = blueOf(color);
    const Hsl target = RGBToHSL(cR, cG, cB);

    const std::int32_t dH = target.hue - mean.hue;
    std::int32_t dS = target.saturation - mean.saturation;
    const std::int32_t dL = target.lightness - mean.lightness;
    const std::int32_t half = mean.saturation / 2;

    std::int32_t gR = 2400;
    std::int32_t gG = 2400;
    std::int32_t gB = 2400;
    if (dS >= half) {
        // The saturation shift is limited; the rest of the change goes into channel gains.
        dS = half;
        const Rgb reference = HSLToRGB(target.hue, mean.saturation + half, target.lightness);
        gR = channelGain(cR, reference.red);
        gG = channelGain(cG, reference.green);
        gB = channelGain(cB, reference.blue);
    }

    auto recolour = [&](const std::uint8_t* src, std::uint8_t* dst) {
        const Hsl p = RGBToHSL(src[2], src[1], src[0]);
        const std::int32_t h = (p.hue + dH + 2400) % 2400;
        const std::int32_t s = std::clamp(p.saturation + dS, 0, 2400);
        const std::int32_t l = std::clamp(p.lightness + dL, 0, 2400);
        const Rgb c = HSLToRGB(h, s, l);
        // The remainder above can be -1 or -2 for a hue of -1; those land in the first sector,
        // where a channel can come out at -1: stores are kept within 0..255.
        dst[0] = toByte(c.blue * gB / 2400);
        dst[1] = toByte(c.green * gG / 2400);
        dst[2] = toByte(c.red * gR / 2400);
    };

    // The new colour depends on the texel's colour alone, so each colour is worked out once and
    // remembered in a direct-mapped table; textures repeat their colours a great deal. Bands of
    // rows each have their own table, all had before any pixel is written.
    struct Remembered {
        std::uint32_t key = 0;  // colour + 1; 0 while empty
        std::uint8_t bgr[3] = {};
    };
    const int width = texture.width();
    const int height = texture.height();
    // Recolouring a texel costs about as much as copying a few dozen bytes.
    const std::int64_t work = std::int64_t{width} * height * 3 * 32;
    std::vector<std::vector<Remembered>> memos(
        static_cast<std::size_t>(bandCount(0, height, work)));
    for (auto& memo : memos)
        memo.resize(std::size_t{1} << 16);
    std::atomic<std::size_t> nextMemo{0};
    forEachBand(
        0, height, work,
        [&](int begin, int end) {
            std::vector<Remembered>& memo = memos[nextMemo.fetch_add(1)];
            for (int y = begin; y < end; ++y) {
                const std::uint8_t* src = texture.row(y);
                std::uint8_t* dst = out.row(y);
                for (int x = 0; x < width; ++x, src += 3, dst += 3) {
                    const std::uint32_t colour = src[0] | static_cast<std::uint32_t>(src[1]) << 8 |
                                                 static_cast<std::uint32_t>(src[2]) << 16;
                    Remembered& slot = memo[(colour * 2654435761u) >> 16];
                    if (slot.key != colour + 1) {
                        recolour(src, slot.bgr);
                        slot.key = colour + 1;
                    }
                    dst[0] = slot.bgr[0];
                    dst[1] = slot.bgr[1];
                    dst[2] = slot.bgr[2];
                }
            }
        },
        static_cast<int>(memos.size()));
}

void TextureStore::SetColorizeTexture(bool on) {
    // Colourising needs a texture in use; the surface window disables the switch without one.
    if (on && !settings_.UseTexture)
        return;
    if (on) {
        settings_.ColorizeTexture = true;
        settings_.SurfaceColor = mean_.color;
        return;
    }
    // The copy is had first, so that running out of memory changes nothing.
    Image plain(texBitmap_);
    settings_.ColorizeTexture = false;
    texColored_ = std::move(plain);
}

void TextureStore::SetSurfaceColor(ColorWord color) {
    if (settings_.ColorizeTexture) {
        // Recoloured first: running out of memory there leaves colour and texture as they were.
        ColorizeTex(texBitmap_, mean_, color, texColored_);
        settings_.SurfaceColor = color;
    } else {
        settings_.SurfaceColor = color;
        settings_.UseTexture = false;
        settings_.ColorizeTexture = false;
    }
}

}  // namespace quorix
