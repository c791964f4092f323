// Speed of the core against the speed of memory: every case reports pixels per second and its
// time as a multiple of a memcpy of the same bytes, measured in the same run.

#include <benchmark/benchmark.h>

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench_support.h"
#include "codecs/bmp.h"
#include "codecs/jpeg.h"
#include "outline/lit_outline.h"
#include "outline/signed_distance.h"
#include "render/box_blur.h"
#include "render/rasteriser.h"
#include "render/undo_history.h"
#include "texture/texture_store.h"

namespace quorix {
namespace {

using bench::measure;

constexpr int kSide = 4000;
constexpr std::size_t kDocumentBytes = std::size_t{kSide} * kSide * 3;

struct Scene {
    Document doc;
    UndoHistory history;
    RenderSettings settings;
    Image texture;

    Scene() {
        NewPicture(doc, makeColor(128, 128, 128));
        // Grow the document to hold a 4000 x 4000 shape, then fill the history so that every
        // further render reuses warm undo memory.
        RenderSettings flat;
        flat.Depth = 0;
        for (int i = 0; i <= UndoHistory::kCapacity; ++i) {
            if (!RenderShape(doc, history, flat, nullptr, 0, 0, kSide - 1, kSide - 1).ok())
                std::abort();  // the scene every case measures could not be set up
        }
    }
    void render(const ShapeParameters& controls, int x1, int y1, int x2, int y2) {
        captureRenderSettings(settings, controls);
        const Status status = RenderShape(doc, history, settings, &texture, x1, y1, x2, y2);
        if (!status.ok())
            std::abort();
    }
};

ShapeParameters plain(int depth, int radius, int opacity) {
    ShapeParameters c;
    c.set(ShapeParameter::Depth, depth);
    c.set(ShapeParameter::Radius, radius);
    c.set(ShapeParameter::Opacity, opacity);
    return c;
}

void ShapeInner(benchmark::State& state) {
    Scene scene;
    measure(state, std::int64_t{kSide} * kSide, kDocumentBytes,
            [&] { scene.render(plain(8, 0, 100), 0, 0, kSide - 1, kSide - 1); });
}
void ShapeInnerHalfOpacity(benchmark::State& state) {
    Scene scene;
    measure(state, std::int64_t{kSide} * kSide, kDocumentBytes,
            [&] { scene.render(plain(8, 0, 50), 0, 0, kSide - 1, kSide - 1); });
}
void ShapeDisc(benchmark::State& state) {
    Scene scene;
    measure(state, std::int64_t{kSide} * kSide, kDocumentBytes,
            [&] { scene.render(plain(24, 2000, 100), 0, 0, kSide - 1, kSide - 1); });
}
void ShapeFrameBevel(benchmark::State& state) {
    Scene scene;
    ShapeParameters frame = plain(8, 0, 100);
    frame.setArea(ShapeArea::Frame);
    frame.setProfile(Profile::Bevel);
    // The frame's margin box reaches 8 pixels beyond the outline on every side.
    measure(state, std::int64_t{kSide} * kSide, kDocumentBytes,
            [&] { scene.render(frame, 8, 8, kSide - 9, kSide - 9); });
}
// A 256 x 256 texture of 65,536 colours.
Image patternTexture() {
    Image texture(256, 256, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            texture.setPixel(x, y, makeColor(x, y, (x ^ y) & 255));
    return texture;
}
void ShapeInnerTexture(benchmark::State& state) {
    Scene scene;
    scene.texture = patternTexture();
    scene.settings.UseTexture = true;
    measure(state, std::int64_t{kSide} * kSide, kDocumentBytes,
            [&] { scene.render(plain(8, 0, 100), 0, 0, kSide - 1, kSide - 1); });
}
// The textured flat area mixed over the picture pixel by pixel.
void ShapeInnerTextureHalfOpacity(benchmark::State& state) {
    Scene scene;
    scene.texture = patternTexture();
    scene.settings.UseTexture = true;
    measure(state, std::int64_t{kSide} * kSide, kDocumentBytes,
            [&] { scene.render(plain(8, 0, 50), 0, 0, kSide - 1, kSide - 1); });
}
void ShapeTypicalButton(benchmark::State& state) {
    Scene scene;
    measure(state, 300 * 120, 300 * 120 * 3,
            [&] { scene.render(plain(6, 12, 100), 1000, 1000, 1299, 1119); });
}
// The button and the disc drawn for the first time: every round lights the corners afresh
// instead of reading the lighting kept from the round before.
template <class Render>
double firstRender(Render render) {
    forgetCornerLighting();
    const auto start = bench::Clock::now();
    render();
    return std::chrono::duration<double>(bench::Clock::now() - start).count();
}
void ShapeTypicalButtonFirst(benchmark::State& state) {
    Scene scene;
    measure(state, 300 * 120, 300 * 120 * 3, [&] {
        return firstRender([&] { scene.render(plain(6, 12, 100), 1000, 1000, 1299, 1119); });
    });
}
void ShapeDiscFirst(benchmark::State& state) {
    Scene scene;
    measure(state, std::int64_t{kSide} * kSide, kDocumentBytes, [&] {
        return firstRender(
            [&] { scene.render(plain(24, 2000, 100), 0, 0, kSide - 1, kSide - 1); });
    });
}

// The same button with a 2-pixel outline centred on its outline, anti-aliased round the corners.
void ShapeTypicalButtonOutlined(benchmark::State& state) {
    Scene scene;
    ShapeParameters outlined = plain(6, 12, 100);
    outlined.set(ShapeParameter::OutlineWidth, 2);
    outlined.set(ShapeParameter::OutlinePlace, static_cast<int>(OutlinePlace::Centered));
    measure(state, 300 * 120, 300 * 120 * 3,
            [&] { scene.render(outlined, 1000, 1000, 1299, 1119); });
}

// The same button with a drop shadow moved by (3, 4) and blurred by 8: the shadow reaches
// [1000 - 5, 1000 - 4) .. (1303 + 8, 1124 + 8), 316 x 136 pixels of the picture.
void ShapeTypicalButtonWithShadow(benchmark::State& state) {
    Scene scene;
    ShapeParameters controls = plain(6, 12, 100);
    controls.set(ShapeParameter::ShadowX, 3);
    controls.set(ShapeParameter::ShadowY, 4);
    controls.set(ShapeParameter::ShadowBlur, 8);
    controls.set(ShapeParameter::ShadowOpacity, 50);
    measure(state, 300 * 120, 316 * 136 * 3,
            [&] { scene.render(controls, 1000, 1000, 1299, 1119); });
}

// That shadowed button with the 2-pixel centred outline as well.
void ShapeTypicalButtonWithShadowAndOutline(benchmark::State& state) {
    Scene scene;
    ShapeParameters controls = plain(6, 12, 100);
    controls.set(ShapeParameter::ShadowX, 3);
    controls.set(ShapeParameter::ShadowY, 4);
    controls.set(ShapeParameter::ShadowBlur, 8);
    controls.set(ShapeParameter::ShadowOpacity, 50);
    controls.set(ShapeParameter::OutlineWidth, 2);
    controls.set(ShapeParameter::OutlinePlace, static_cast<int>(OutlinePlace::Centered));
    measure(state, 300 * 120, 316 * 136 * 3,
            [&] { scene.render(controls, 1000, 1000, 1299, 1119); });
}

// The blur alone over a shadow's plane of that button, at a small and a large blur: the same
// work per pixel whatever the blur, compared with a memcpy of the plane's picture pixels.
void ShadowBlur(benchmark::State& state) {
    const int blur = static_cast<int>(state.range(0));
    const int width = 300 + 2 * blur;
    const int height = 120 + 2 * blur;
    CoveragePlane plane(width, height, 0);
    plane.fillRect(blur, blur, blur + 300, blur + 120, 255);
    const CoveragePlane mask = plane;
    CoveragePlane scratch;
    measure(state, std::int64_t{width} * height, static_cast<std::size_t>(width) * height * 3, [&] {
        plane.copyFrom(mask, 0, 0, 0, 0, width, height);
        blurPlane(plane, blur, scratch);
    });
}

// A mask of discs and rings, coverage falling from 255 to 0 across one pixel at their rims:
// a ring of radii r0 < r, or a disc when r0 is 0, centred at (cx, cy).
void addRing(CoveragePlane& mask, double cx, double cy, double r0, double r) {
    const int x0 = std::max(0, static_cast<int>(cx - r) - 1);
    const int x1 = std::min(mask.width(), static_cast<int>(cx + r) + 2);
    const int y0 = std::max(0, static_cast<int>(cy - r) - 1);
    const int y1 = std::min(mask.height(), static_cast<int>(cy + r) + 2);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            const double c = std::min(r + 0.5 - d, d - r0 + 0.5);
            if (c > 0)
                mask.row(y)[x] = coverOver(mask.at(x, y), static_cast<int>(std::min(c, 1.0) * 255));
        }
    }
}

// A label's mask: a line of letter-like strokes, bars and bowls two to three pixels wide.
CoveragePlane labelMask() {
    CoveragePlane mask(300, 120, 0);
    for (int letter = 0; letter < 12; ++letter) {
        const int left = 14 + letter * 23;
        switch (letter % 3) {
            case 0:  // a stem and a bar
                mask.fillRect(left, 35, left + 3, 85, 255);
                mask.fillRect(left, 58, left + 16, 61, 255);
                break;
            case 1:  // a bowl
                addRing(mask, left + 8.5, 70.0, 6.0, 8.5);
                break;
            default:  // a stem and a bowl
                mask.fillRect(left, 30, left + 3, 85, 255);
                addRing(mask, left + 9.0, 72.0, 5.5, 8.0);
                break;
        }
    }
    return mask;
}

// The exact signed distance of a mask, as a multiple of a memcpy of the mask's pixels.
void outlineDistanceOf(benchmark::State& state, const CoveragePlane& mask) {
    OutlineDistances distances;
    const std::int64_t pixels = std::int64_t{mask.width()} * mask.height();
    measure(state, pixels, static_cast<std::size_t>(pixels), [&] {
        if (!signedDistance(mask, distances).ok())
            std::abort();
        benchmark::DoNotOptimize(distances.squaredRow(0));
    });
}

void OutlineDistanceLabel(benchmark::State& state) { outlineDistanceOf(state, labelMask()); }

// The label's distances and lighting together, as a shape of depth 3 with gloss: the whole
// render of a mask onto a scratch picture.
void OutlineLitLabel(benchmark::State& state) {
    OutlineMask mask;
    mask.left = 4;
    mask.top = 4;
    mask.coverage = labelMask();
    RenderSettings settings;
    settings.Depth = 3;
    settings.Gloss = 100.0f;
    Image work(310, 130, makeColor(255, 255, 255));
    CoveragePlane coverage(310, 130, 0);
    measure(state, 300 * 120, 300 * 120 * 3, [&] {
        if (!RenderOutlineOnto(work, coverage, settings, nullptr, mask).ok())
            std::abort();
        benchmark::DoNotOptimize(work.row(0));
    });
}

void OutlineDistanceLarge(benchmark::State& state) {
    CoveragePlane mask(kSide, kSide, 0);
    std::uint32_t v = 12345;
    const auto next = [&v](int n) {
        v = v * 1664525u + 1013904223u;
        return static_cast<double>((v >> 8) % static_cast<std::uint32_t>(n));
    };
    for (int i = 0; i < 40; ++i) {
        const double r = 20 + next(400);
        addRing(mask, next(kSide), next(kSide), i % 2 == 0 ? 0.0 : r * 0.6, r);
    }
    outlineDistanceOf(state, mask);
}

void ColorizeTexture(benchmark::State& state) {
    RenderSettings settings;
    TextureStore store(settings);
    Image texture(2048, 2048, 0);
    for (int y = 0; y < 2048; ++y)
        for (int x = 0; x < 2048; ++x)
            texture.setPixel(x, y, makeColor(x & 255, y & 255, 90));
    store.placeTexture(texture);
    store.SetColorizeTexture(true);
    measure(state, 2048 * 2048, std::size_t{2048} * 2048 * 3,
            [&] { store.SetSurfaceColor(makeColor(200, 100, 50)); });
}

std::vector<std::uint8_t> encodeJpeg(int width, int height) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<JSAMPLE>(x * 7 + y);
            row[3 * x + 1] = static_cast<JSAMPLE>(y * 3);
            row[3 * x + 2] = static_cast<JSAMPLE>((x ^ y) & 255);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&cinfo);
    return bytes;
}

void DecodeJpeg(benchmark::State& state) {
    const std::vector<std::uint8_t> jpeg = encodeJpeg(4000, 3000);
    measure(state, 4000 * 3000, std::size_t{4000} * 3000 * 3, [&] {
        Image image;
        if (!decodeJpeg(jpeg, image).ok())
            std::abort();
        benchmark::DoNotOptimize(image.data());
    });
}

Image noise(int width, int height) {
    Image image(width, height, 0);
    std::uint32_t v = 12345;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = image.row(y);
        for (std::size_t i = 0; i < image.rowBytes(); ++i) {
            v = v * 1664525u + 1013904223u;
            p[i] = static_cast<std::uint8_t>(v >> 24);
        }
    }
    return image;
}

void EncodeBmp(benchmark::State& state) {
    const Image image = noise(kSide, kSide);
    measure(state, std::int64_t{kSide} * kSide, kDocumentBytes, [&] {
        std::vector<std::uint8_t> bytes = encodeBmp(image);
        benchmark::DoNotOptimize(bytes.data());
    });
}

void DecodeBmp(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = encodeBmp(noise(kSide, kSide));
    measure(state, std::int64_t{kSide} * kSide, kDocumentBytes, [&] {
        Image image;
        if (!decodeBmp(bytes, image).ok())
            std::abort();
        benchmark::DoNotOptimize(image.data());
    });
}

void UndoPushPop(benchmark::State& state) {
    Document doc;
    NewPicture(doc, 0);
    doc.WorkBitmap = noise(4032, 4032);
    doc.UsedRect = {0, 0, 4032, 4032};
    UndoHistory history;
    const Rect area{0, 0, kSide, kSide};
    // Push and pop: two block copies of the area.
    measure(state, std::int64_t{kSide} * kSide, 2 * kDocumentBytes, [&] {
        history.PushUndo(area, doc);
        history.PopUndo(doc);
    });
}

void UndoRedo(benchmark::State& state) {
    Document doc;
    NewPicture(doc, 0);
    doc.WorkBitmap = noise(4032, 4032);
    doc.UsedRect = {0, 0, 4032, 4032};
    UndoHistory history;
    const Rect area{0, 0, kSide, kSide};
    history.PushUndo(area, doc);
    // Undo and redo: two block swaps of the area, each reading and writing both sides.
    measure(state, std::int64_t{kSide} * kSide, 2 * kDocumentBytes, [&] {
        if (!history.PopUndo(doc) || !history.Redo(doc))
            std::abort();
    });
}

BENCHMARK(ShapeInner)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ShapeInnerHalfOpacity)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ShapeDisc)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ShapeFrameBevel)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ShapeInnerTexture)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ShapeInnerTextureHalfOpacity)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ShapeTypicalButton)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ShapeTypicalButtonFirst)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ShapeDiscFirst)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ShapeTypicalButtonOutlined)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ShapeTypicalButtonWithShadow)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ShapeTypicalButtonWithShadowAndOutline)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ShadowBlur)->Arg(8)->Arg(60)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(OutlineDistanceLabel)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(OutlineLitLabel)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(OutlineDistanceLarge)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ColorizeTexture)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeJpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeBmp)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeBmp)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(UndoPushPop)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(UndoRedo)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorix

BENCHMARK_MAIN();
