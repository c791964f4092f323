/*
 * Tests for texture recolouring and for loading textures into a store. The `ColorizeTex` tests
 * check worked values, black targets, hue wrap-around, a desaturating target, and that neither
 * thread count nor a texture's size changes any texel's result. The `TextureFiles` tests build a
 * `TextureStore` over a `RenderSettings` that they also read directly. They check that a load
 * measures the mean and switches the texture on, that the colourise and surface-colour calls keep
 * the settings and the coloured copy in step, that JPEG and WebP files are read, that failed loads
 * change nothing, and that a shape is painted with the texture. `Fixture` gives the recolouring a
 * one-row texture and a mean chosen by the test instead of one that is measured.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>

#include "base/worker_pool.h"
#include "codecs/bmp.h"
#include "codecs/webp.h"
#include "render/hsl.h"
#include "render/rasteriser.h"
#include "support/image_compare.h"
#include "support/jpeg_fixture.h"
#include "support/temp_dir.h"
#include "texture/texture_store.h"

namespace quorix {
namespace {

using quorix::testing::sameImage;
using quorix::testing::TempDir;

// A texture that holds `pixels` in one row and whose mean is taken to be `mean` as if it had
// been measured, so the recolouring can be checked against worked values.
struct Fixture {
    // The source row, which the tests read both before and after colouring to show it is never
    // written.
    Image texture;
    // Set from `meanColor` in the constructor, so a test can give a mean the pixels themselves
    // would not produce.
    TextureMean mean;
    // The destination of `colorize`, which starts as a copy of `texture` so it already has the
    // source's size.
    Image colored;

    // The texture is as wide as the number of pixels given and one row high. For example, three
    // pixels give a 3 x 1 image.
    Fixture(std::initializer_list<ColorWord> pixels, ColorWord meanColor)
        : texture(static_cast<int>(pixels.size()), 1, 0) {
        int x = 0;
        for (ColorWord c : pixels)
            texture.setPixel(x++, 0, c);
        colored = texture;
        // Hue, saturation and lightness come from `meanColor` through the same `RGBToHSL`, so the
        // mean's fields agree with each other as a measured mean's would.
        const Hsl m = RGBToHSL(redOf(meanColor), greenOf(meanColor), blueOf(meanColor));
        mean.hue = m.hue;
        mean.saturation = m.saturation;
        mean.lightness = m.lightness;
        mean.color = meanColor;
    }

    void colorize(ColorWord target) { ColorizeTex(texture, mean, target, colored); }
};

// One worked case: the texture mean, the target colour, three input pixels and the three expected
// outputs.
struct ColorizeRow {
    ColorWord mean;
    ColorWord target;
    ColorWord in[3];
    ColorWord out[3];
};

TEST(ColorizeTex, WorkedValues) {
    // In every row, the pixel equal to the mean comes out within two of the target in each
    // channel, for example (128, 128, 128) against target (200, 100, 50) gives (199, 99, 49).
    const ColorizeRow rows[] = {
        {makeColor(128, 128, 128),
         makeColor(200, 100, 50),
         {makeColor(128, 128, 128), makeColor(64, 64, 64), makeColor(200, 200, 200)},
         {makeColor(199, 99, 49), makeColor(96, 48, 24), makeColor(255, 158, 79)}},
        {makeColor(120, 100, 80),
         makeColor(80, 100, 160),
         {makeColor(120, 100, 80), makeColor(60, 50, 40), makeColor(200, 180, 150)},
         {makeColor(79, 100, 159), makeColor(46, 58, 92), makeColor(164, 177, 227)}},
        {makeColor(120, 100, 80),
         makeColor(110, 100, 90),
         {makeColor(120, 100, 80), makeColor(60, 50, 40), makeColor(200, 180, 150)},
         {makeColor(109, 98, 90), makeColor(54, 49, 45), makeColor(192, 178, 158)}},
    };
    for (const ColorizeRow& row : rows) {
        Fixture f({row.in[0], row.in[1], row.in[2]}, row.mean);
        // The copy is taken before colouring so the check after it can show `texture` was not
        // changed.
        const Image source = f.texture;
        f.colorize(row.target);
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(f.colored.pixel(x, 0), row.out[x]) << "mean " << row.mean << " pixel " << x;
        }
        EXPECT_TRUE(sameImage(source, f.texture));  // source untouched
    }
}

// A grey texture running from black to white: in each target, a zero channel must stay zero for
// every pixel, white included.
TEST(ColorizeTex, BlackAndNearlyBlackTargetsOnAGreyTextureStayInRange) {
    for (ColorWord target :
         {makeColor(0, 0, 0), makeColor(1, 0, 0), makeColor(0, 1, 1), makeColor(2, 2, 2)}) {
        Fixture f({makeColor(0, 0, 0), makeColor(128, 128, 128), makeColor(255, 255, 255)},
                  makeColor(128, 128, 128));
        f.colorize(target);
        for (int x = 0; x < 3; ++x) {
            const ColorWord c = f.colored.pixel(x, 0);
            // Channels the target lacks stay black.
            if (redOf(target) == 0) {
                EXPECT_EQ(redOf(c), 0) << x;
            }
            if (greenOf(target) == 0) {
                EXPECT_EQ(greenOf(c), 0) << x;
            }
            if (blueOf(target) == 0) {
                EXPECT_EQ(blueOf(c), 0) << x;
            }
        }
    }
    Fixture black({makeColor(90, 90, 90)}, makeColor(90, 90, 90));
    // The zero colour word as the target must turn even a mid-grey pixel black.
    black.colorize(0);
    EXPECT_EQ(black.colored.pixel(0, 0), makeColor(0, 0, 0));
}

TEST(ColorizeTex, HueShiftWrapsAround) {
    // Mean hue 100 moved to about 2300 (dH = -200 wraps a pixel at hue 50 to about 2250) and
    // back: a pixel next to red stays next to red, never a wrong sector.
    const ColorWord orange = makeColor(255, 60, 0);    // hue about 100
    const ColorWord magenta = makeColor(255, 0, 120);  // hue about 2210
    // The first pixel, (255, 30, 0), lies between red and the orange mean. After the shift, the
    // checks below want it between red and magenta: green 0, red above blue, blue above green.
    Fixture f({makeColor(255, 30, 0), orange}, orange);
    f.colorize(magenta);
    const ColorWord shifted = f.colored.pixel(0, 0);
    EXPECT_EQ(greenOf(shifted), 0);
    EXPECT_GT(blueOf(shifted), greenOf(shifted));
    EXPECT_GT(redOf(shifted), blueOf(shifted));
}

TEST(ColorizeTex, DesaturatingShiftIsAppliedWhole) {
    // A grey target against a fully saturated mean: no gains, and the whole shift of -2400
    // takes every pixel to grey.
    Fixture f({makeColor(200, 40, 40), makeColor(40, 200, 40)}, makeColor(255, 0, 0));
    const ColorWord grey = makeColor(120, 120, 120);
    f.colorize(grey);
    // Equal channels mean every pixel has become grey.
    for (int x = 0; x < 2; ++x) {
        const ColorWord c = f.colored.pixel(x, 0);
        EXPECT_EQ(redOf(c), greenOf(c)) << x;
        EXPECT_EQ(greenOf(c), blueOf(c)) << x;
    }
}

// A texture of many colours recoloured in bands of rows over any number of threads: every texel
// as it comes out alone.
TEST(ColorizeTex, EveryThreadCountGivesEachTexelItsOwnColour) {
    // The fixed seed gives the same texture on every run. Each byte is 100 plus `rng() % 64`, so
    // it lies in 100..163.
    std::mt19937 rng(17);
    Image texture(300, 200, 0);
    for (int y = 0; y < texture.height(); ++y)
        for (std::size_t i = 0; i < texture.rowBytes(); ++i)
            texture.row(y)[i] = static_cast<std::uint8_t>(rng() % 64 + 100);
    // The mean here is measured from the texture, not given.
    const TextureMean mean = ComputeTexAverage(texture);
    const ColorWord target = makeColor(200, 100, 50);
    Image one(texture);
    {
        // The single-thread result serves as the reference. The braces end that setting before the
        // per-texel checks.
        const ScopedWorkerThreads single(1);
        ColorizeTex(texture, mean, target, one);
    }
    // This samples every 7th row and every 5th column: 29 rows times 60 columns, 1740 texels.
    for (int y = 0; y < texture.height(); y += 7) {
        for (int x = 0; x < texture.width(); x += 5) {
            Image texel(1, 1, texture.pixel(x, y));
            // The source is a copy because `texel` is also the destination.
            ColorizeTex(Image(texel), mean, target, texel);
            ASSERT_EQ(one.pixel(x, y), texel.pixel(0, 0)) << x << ", " << y;
        }
    }
    // The 200 rows are recoloured again under 2 and 3 threads, and each result must match the
    // one-thread image exactly.
    for (const int threads : {2, 3}) {
        const ScopedWorkerThreads split(threads);
        Image banded(texture);
        ColorizeTex(texture, mean, target, banded);
        EXPECT_TRUE(sameImage(banded, one)) << threads << " threads";
    }
}

// Each test gets a fresh temporary directory, settings and store. `store` is declared after
// `settings`, so `settings` already exists when it is passed to the store's constructor.
class TextureFiles : public ::testing::Test {
  protected:
    TempDir dir;
    RenderSettings settings;
    TextureStore store{settings};

    // Writes `image` as a BMP into the temporary directory and returns its path. A failed write
    // fails the test but still returns the path.
    std::string bmp(const std::string& name, const Image& image) {
        EXPECT_TRUE(writeBmpFile(dir.file(name), image).ok());
        return dir.file(name);
    }
    // Six pixels of (10, 20, 30) and two others, so the mean works out to (25, 35, 45), as traced
    // in the load test.
    static Image checker() {
        Image image(4, 2, makeColor(10, 20, 30));
        image.setPixel(1, 0, makeColor(50, 60, 70));
        image.setPixel(3, 1, makeColor(90, 100, 111));
        return image;
    }
};

TEST_F(TextureFiles, LoadMeasuresTheMeanAndSwitchesTheTextureOn) {
    ASSERT_TRUE(store.LoadTexture(bmp("t.bmp", checker())).ok());
    EXPECT_TRUE(settings.UseTexture);
    EXPECT_EQ(store.TexWidth(), 4);
    EXPECT_EQ(store.TexHeight(), 2);
    // (10 * 6 + 50 + 90) / 8 = 25, (20 * 6 + 60 + 100) / 8 = 35, (30 * 6 + 70 + 111) / 8 = 45
    EXPECT_EQ(store.TexAverageColor(), makeColor(25, 35, 45));
    const Hsl mean = RGBToHSL(25, 35, 45);
    EXPECT_EQ(store.TexAverageHue(), mean.hue);
    EXPECT_EQ(store.TexAverageSaturation(), mean.saturation);
    EXPECT_EQ(store.TexAverageLightness(), mean.lightness);
    EXPECT_TRUE(sameImage(checker(), store.TexColored()));
    // After a load without colourising, `SurfaceColor` is expected to keep the value 128, 160,
    // 192.
    EXPECT_EQ(settings.SurfaceColor, makeColor(128, 160, 192));  // not colourising
}

// With a single pixel the mean is divided by one, so nothing is lost to rounding.
TEST_F(TextureFiles, OneByOneTextureMeanIsItsPixel) {
    ASSERT_TRUE(store.LoadTexture(bmp("one.bmp", Image(1, 1, makeColor(3, 200, 77)))).ok());
    EXPECT_EQ(store.TexAverageColor(), makeColor(3, 200, 77));
}

// Switching colourising on sets the surface colour to the mean (25, 35, 45), which leaves the
// coloured copy equal to the texture. Only a different surface colour changes it.
TEST_F(TextureFiles, ColourisingFollowsTheSurfaceColourAndOffRestores) {
    ASSERT_TRUE(store.LoadTexture(bmp("t.bmp", checker())).ok());
    store.SetColorizeTexture(true);
    EXPECT_EQ(settings.SurfaceColor, makeColor(25, 35, 45));
    EXPECT_TRUE(sameImage(checker(), store.TexColored()));

    store.SetSurfaceColor(makeColor(200, 100, 50));
    EXPECT_TRUE(settings.UseTexture);
    EXPECT_FALSE(sameImage(checker(), store.TexColored()));

    store.SetColorizeTexture(false);
    // Switching colourising off restores the uncoloured texture but keeps the chosen surface
    // colour.
    EXPECT_TRUE(sameImage(checker(), store.TexColored()));
    EXPECT_EQ(settings.SurfaceColor, makeColor(200, 100, 50));

    // A colour chosen while colourising is off drops the texture.
    store.SetSurfaceColor(makeColor(1, 2, 3));
    EXPECT_FALSE(settings.UseTexture);
    EXPECT_FALSE(settings.ColorizeTexture);
    store.SetColorizeTexture(true);  // no texture in use: refused
    EXPECT_FALSE(settings.ColorizeTexture);
}

// After a second load while colourising, the surface colour becomes the new texture's mean, so its
// coloured copy equals the loaded image.
TEST_F(TextureFiles, LoadingWhileColourisingTakesTheNewMeanUnrecoloured) {
    ASSERT_TRUE(store.LoadTexture(bmp("a.bmp", Image(2, 2, makeColor(9, 9, 9)))).ok());
    store.SetColorizeTexture(true);
    store.SetSurfaceColor(makeColor(200, 10, 10));
    ASSERT_TRUE(store.LoadTexture(bmp("b.bmp", checker())).ok());
    EXPECT_TRUE(settings.ColorizeTexture);
    EXPECT_EQ(settings.SurfaceColor, makeColor(25, 35, 45));
    EXPECT_TRUE(sameImage(checker(), store.TexColored()));
}

// JPEG is lossy, so the sampled pixel is allowed four steps per channel either way from the flat
// colour.
TEST_F(TextureFiles, JpegIsChosenByTheExtensionInAnyCase) {
    const Image flat(16, 8, makeColor(200, 120, 40));
    for (const char* name : {"a.jpg", "b.JPG", "c.jPg", "d.jpeg", "e.JPEG"}) {
        quorix::testing::writeJpegFile(dir.file(name), flat);
        ASSERT_TRUE(store.LoadTexture(dir.file(name)).ok()) << name;
        EXPECT_EQ(store.TexWidth(), 16);
        EXPECT_EQ(store.TexHeight(), 8);
        const ColorWord c = store.TexBitmap().pixel(5, 5);
        EXPECT_NEAR(redOf(c), 200, 4);
        EXPECT_NEAR(greenOf(c), 120, 4);
        EXPECT_NEAR(blueOf(c), 40, 4);
    }
    // JPEG content under a .bmp name fails, because the reader is chosen by the name, not the
    // content.
    quorix::testing::writeJpegFile(dir.file("f.bmp"), flat);
    EXPECT_FALSE(store.LoadTexture(dir.file("f.bmp")).ok());  // goes to the BMP reader
    // Only the file name's extension counts, not a directory that ends in .jpg.
    EXPECT_FALSE(hasJpegExtension("/x.jpg/file"));
    EXPECT_TRUE(hasJpegExtension("/x.bmp/file.JpG"));
}

// A picture saved as WebP is a texture as well, read exactly (the encoding is lossless).
TEST_F(TextureFiles, WebpIsReadAsATexture) {
    const Image picture = checker();
    const std::string path = dir.file("t.WebP");
    ASSERT_TRUE(writeWebpFile(
                    path, picture.width(), picture.height(),
                    [&](int y, std::uint8_t* out) {
                        // Each `Image` row is copied as `width * 3` bytes, matching
                        // `RowFormat::Bgr`.
                        std::copy_n(picture.row(y), picture.width() * 3, out);
                    },
                    RowFormat::Bgr)
                    .ok());
    ASSERT_TRUE(store.LoadTexture(path).ok());
    EXPECT_TRUE(settings.UseTexture);
    EXPECT_TRUE(sameImage(picture, store.TexBitmap()));
    // The same mean as the BMP load, since a lossless file keeps every pixel.
    EXPECT_EQ(store.TexAverageColor(), makeColor(25, 35, 45));
}

// Four failing paths: a cut-short .jpg, a .bmp holding text, a missing file and the directory
// itself. Each must return a non-empty message and leave the bitmaps, the mean and the settings as
// they were.
TEST_F(TextureFiles, FailedLoadsLeaveTheStoreExactlyAsItWas) {
    ASSERT_TRUE(store.LoadTexture(bmp("good.bmp", checker())).ok());
    store.SetColorizeTexture(true);
    store.SetSurfaceColor(makeColor(200, 100, 50));
    const Image colored = store.TexColored();
    const RenderSettings before = settings;

    std::ofstream(dir.file("broken.jpg")) << "\xFF\xD8\xFF\xDB truncated";
    std::ofstream(dir.file("text.bmp")) << "hello";
    for (const std::string& path :
         {dir.file("broken.jpg"), dir.file("text.bmp"), dir.file("missing.bmp"), dir.path()}) {
        const Status status = store.LoadTexture(path);
        EXPECT_FALSE(status.ok()) << path;
        EXPECT_FALSE(status.message().empty()) << path;
        EXPECT_TRUE(sameImage(checker(), store.TexBitmap()));
        EXPECT_TRUE(sameImage(colored, store.TexColored()));
        EXPECT_EQ(store.TexAverageColor(), makeColor(25, 35, 45));
        EXPECT_EQ(settings.SurfaceColor, before.SurfaceColor);
        EXPECT_TRUE(settings.UseTexture);
        EXPECT_TRUE(settings.ColorizeTexture);
    }
}

// The shape runs from (13, 9) to (40, 30) with depth 3, so the flat inner area is 3 pixels in from
// each edge: x from 16 to 37, y from 12 to 27. Each pixel there is the checker tile at (x % 4, y %
// 2).
TEST_F(TextureFiles, TexturedShapePaintsTheTilesAtDocumentCoordinates) {
    ASSERT_TRUE(store.LoadTexture(bmp("t.bmp", checker())).ok());
    Document doc;
    NewPicture(doc, makeColor(0, 0, 0));
    UndoHistory history;
    settings.Depth = 3;
    ASSERT_TRUE(RenderShape(doc, history, settings, &store.TexColored(), 13, 9, 40, 30).ok());
    // The flat inner area shows the texture unchanged.
    for (int y = 12; y <= 27; ++y)
        for (int x = 16; x <= 37; ++x)
            ASSERT_EQ(doc.WorkBitmap.pixel(x, y), checker().pixel(x % 4, y % 2)) << x << "," << y;
}

}  // namespace
}  // namespace quorix

namespace quorix {
namespace {

// Each texel is recoloured on its own: a large texture of many colours gives every pixel the
// colour that the same texel gets as a 1 x 1 texture with the same mean.
TEST(ColorizeTex, ManyColoursMatchTexelsRecolouredAlone) {
    std::uint32_t v = 99;
    // A linear congruential step with a fixed start. The top 8 bits give a channel value in
    // 0..255.
    auto next = [&v] {
        v = v * 1664525u + 1013904223u;
        return static_cast<int>(v >> 24);
    };
    Image texture(300, 200, 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            texture.setPixel(x, y, makeColor(next(), next(), next()));
    for (ColorWord target : {makeColor(200, 100, 50), makeColor(3, 3, 3), makeColor(10, 250, 90)}) {
        RenderSettings settings;
        TextureStore store(settings);
        // The texture is placed directly, without a file.
        store.placeTexture(texture);
        store.SetColorizeTexture(true);
        store.SetSurfaceColor(target);
        // 400 random texels per target.
        for (int i = 0; i < 400; ++i) {
            const int x = next() % 300;
            const int y = next() % 200;
            // The lone texel takes the store's measured average colour as its mean, and `Fixture`
            // derives the HSL fields from it.
            Fixture alone({texture.pixel(x, y)}, store.TexAverageColor());
            alone.colorize(target);
            ASSERT_EQ(store.TexColored().pixel(x, y), alone.colored.pixel(0, 0)) << x << "," << y;
        }
    }
}

// Every texel of a texture with more colours than the recolouring remembers (over a million, each
// once, then rows seen before again) comes out as that colour recoloured alone.
TEST(ColorizeTex, MillionsOfColoursMatchEachColourRecolouredAlone) {
    // 1024 times 1100 gives 1,126,400 distinct texel numbers, all below 2^24. The last 60 rows
    // repeat rows 0 to 59.
    constexpr int kWidth = 1024;
    constexpr int kDistinctRows = 1100;
    constexpr int kHeight = kDistinctRows + 60;
    Image texture(kWidth, kHeight, 0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // An odd multiplier maps the texel numbers one to one onto 24-bit colours.
            const auto n = static_cast<std::uint32_t>((y % kDistinctRows) * kWidth + x);
            // Because n stays below 2^24 and the multiplier is odd, masking the product to 24 bits
            // keeps every number's colour distinct.
            texture.setPixel(x, y, (n * 2654435761u) & 0xffffffu);
        }
    }
    const TextureMean mean = ComputeTexAverage(texture);
    for (ColorWord target : {makeColor(200, 100, 50), makeColor(0, 0, 0)}) {
        Image colored(texture);
        ColorizeTex(texture, mean, target, colored);
        // The 1 x 1 images are reused for every texel. Each texel of the whole-image result is
        // compared with its lone result, 1,187,840 texels per target.
        Image one(1, 1, 0);
        Image oneColored(1, 1, 0);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                one.setPixel(0, 0, texture.pixel(x, y));
                ColorizeTex(one, mean, target, oneColored);
                ASSERT_EQ(colored.pixel(x, y), oneColored.pixel(0, 0)) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace quorix
