// Whole rendered shapes compared byte for byte with pictures kept in tests/data/golden. Each sheet
// lays out many shapes in one document; the single pixels checked by hand against the lighting
// values live in the rasteriser tests, and these sheets pin every other byte.
//
// After a deliberate change of the output, QUORIX_UPDATE_GOLDEN=1 rewrites the pictures; look at
// them before committing. A failing comparison writes the actual picture next to the test binary.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "codecs/bmp.h"
#include "render/rasteriser.h"
#include "support/image_compare.h"

namespace quorix {
namespace {

using quorix::testing::sameImage;

struct Sheet {
    Document doc;
    UndoHistory history;
    RenderSettings settings;
    Image texture;

    explicit Sheet(ColorWord back) { NewPicture(doc, back); }

    void shape(int x1, int y1, int x2, int y2) {
        ASSERT_TRUE(RenderShape(doc, history, settings, &texture, x1, y1, x2, y2).ok());
    }
};

void compareWithGolden(const std::string& name, const Image& actual) {
    const std::string path = std::string(QUORIX_TEST_DATA) + "/golden/" + name + ".bmp";
    if (std::getenv("QUORIX_UPDATE_GOLDEN") != nullptr) {
        ASSERT_TRUE(writeBmpFile(path, actual).ok());
        return;
    }
    Image expected;
    const Status read = readBmpFile(path, expected);
    ASSERT_TRUE(read.ok()) << path << ": " << read.message();
    const ::testing::AssertionResult same = sameImage(expected, actual);
    if (!same) {
        const std::string saved = name + ".actual.bmp";
        EXPECT_TRUE(writeBmpFile(saved, actual).ok()) << saved;
        FAIL() << name << ": " << same.message() << " (actual picture written to " << saved << ")";
    }
}

// Every area mode, raised and sunken, arched and bevelled, with rounded corners.
TEST(Golden, AreaModesReliefAndProfile) {
    Sheet sheet(makeColor(128, 128, 128));
    const bool areas[4][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            ShapeParameters controls;
            controls.setArea(areas[row][0], areas[row][1]);
            controls.setRelief(column % 2 == 0 ? Relief::Raised : Relief::Sunken);
            controls.setProfile(column < 2 ? Profile::Arched : Profile::Bevel);
            controls.set(ShapeParameter::Depth, 5);
            controls.set(ShapeParameter::Radius, 9);
            captureRenderSettings(sheet.settings, controls);
            const int x = 8 + column * 62;
            const int y = 8 + row * 48;
            sheet.shape(x, y, x + 45, y + 31);
        }
    }
    compareWithGolden("area-modes", sheet.doc.WorkBitmap);
}

// Gloss, contrast, opacity, square corners, anti-aliasing off, a disc, a texture, and shapes
// layered over each other and past the image's edges.
TEST(Golden, SurfaceAndLayering) {
    Sheet sheet(makeColor(255, 255, 255));
    sheet.texture = Image(7, 5, makeColor(90, 140, 60));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            if ((x + y) % 3 == 0)
                sheet.texture.setPixel(x, y, makeColor(200, 60, 30));

    auto draw = [&sheet](ShapeParameters controls, int x1, int y1, int x2, int y2) {
        captureRenderSettings(sheet.settings, controls);
        sheet.shape(x1, y1, x2, y2);
    };
    ShapeParameters glossy;
    glossy.set(ShapeParameter::Depth, 6);
    glossy.set(ShapeParameter::Radius, 14);
    glossy.set(ShapeParameter::Gloss, 160);
    glossy.set(ShapeParameter::Contrast, 60);
    draw(glossy, 10, 10, 129, 49);

    ShapeParameters flatContrast;
    flatContrast.set(ShapeParameter::Depth, 4);
    flatContrast.set(ShapeParameter::Contrast, 0);
    flatContrast.set(ShapeParameter::Opacity, 40);
    draw(flatContrast, 150, -6, 250, 40);

    ShapeParameters jagged;
    jagged.set(ShapeParameter::Depth, 8);
    jagged.set(ShapeParameter::Radius, 20);
    jagged.set(ShapeParameter::AntiAlias, 0);
    jagged.set(ShapeParameter::Contrast, 90);
    draw(jagged, 10, 70, 90, 130);

    ShapeParameters disc;
    disc.set(ShapeParameter::Depth, 12);
    disc.set(ShapeParameter::Radius, 30);
    draw(disc, 110, 70, 169, 129);

    sheet.settings.UseTexture = true;
    ShapeParameters textured;
    textured.set(ShapeParameter::Depth, 5);
    textured.set(ShapeParameter::Radius, 6);
    draw(textured, 190, 70, 300, 120);
    sheet.settings.UseTexture = false;

    // A ridge frame over a sunken inset, reaching past the left edge.
    ShapeParameters inset;
    inset.setRelief(Relief::Sunken);
    inset.set(ShapeParameter::Depth, 3);
    draw(inset, -10, 150, 120, 200);
    ShapeParameters ridge;
    ridge.setArea(ShapeArea::Frame);
    ridge.set(ShapeParameter::Depth, 3);
    ridge.set(ShapeParameter::Radius, 5);
    draw(ridge, -4, 156, 114, 194);

    compareWithGolden("surface-and-layering", sheet.doc.WorkBitmap);
}

}  // namespace
}  // namespace quorix
