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
            sheet.settings.InnerArea = areas[row][0];
            sheet.settings.OuterArea = areas[row][1];
            sheet.settings.Relief = column % 2 == 0 ? 1.0f : -1.0f;
            sheet.settings.Arced = column < 2;
            ControlPositions controls;
            controls.depth = 5;
            controls.cornerRadius = 9;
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

    auto draw = [&sheet](ControlPositions controls, int x1, int y1, int x2, int y2) {
        captureRenderSettings(sheet.settings, controls);
        sheet.shape(x1, y1, x2, y2);
    };
    ControlPositions glossy;
    glossy.depth = 6;
    glossy.cornerRadius = 14;
    glossy.gloss = 160;
    glossy.contrast = 60;
    draw(glossy, 10, 10, 129, 49);

    ControlPositions flatContrast;
    flatContrast.depth = 4;
    flatContrast.contrast = 0;
    flatContrast.opacity = 40;
    draw(flatContrast, 150, -6, 250, 40);

    ControlPositions jagged;
    jagged.depth = 8;
    jagged.cornerRadius = 20;
    jagged.antiAlias = false;
    jagged.contrast = 90;
    draw(jagged, 10, 70, 90, 130);

    ControlPositions disc;
    disc.depth = 12;
    disc.cornerRadius = 30;
    draw(disc, 110, 70, 169, 129);

    sheet.settings.UseTexture = true;
    ControlPositions textured;
    textured.depth = 5;
    textured.cornerRadius = 6;
    draw(textured, 190, 70, 300, 120);
    sheet.settings.UseTexture = false;

    // A ridge frame over a sunken inset, reaching past the left edge.
    sheet.settings.Relief = -1.0f;
    ControlPositions inset;
    inset.depth = 3;
    draw(inset, -10, 150, 120, 200);
    sheet.settings.Relief = 1.0f;
    sheet.settings.InnerArea = false;
    ControlPositions ridge;
    ridge.depth = 3;
    ridge.cornerRadius = 5;
    draw(ridge, -4, 156, 114, 194);

    compareWithGolden("surface-and-layering", sheet.doc.WorkBitmap);
}

}  // namespace
}  // namespace quorix
