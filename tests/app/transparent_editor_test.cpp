/*
 * Drives the editor through a fake user interface to check saving, opening, copying and pasting
 * pictures with the transparent option. The fixture builds a FakeUserInterface, an Editor bound to
 * it and a temporary folder. Each test queues answers in the interface's saveChoices or
 * openChoices before the editor call that asks for a file. It then inspects what the interface
 * recorded (notices, failures, errors, saveRequests, clipboard contents) and the editor's
 * Document. Written files are checked by their signature bytes or decoded back, and the document's
 * UsedRect, WorkBitmap and Coverage plane show how an opened or pasted alpha channel was taken in.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/editor.h"
#include "codecs/file_io.h"
#include "codecs/png.h"
#include "support/fake_user_interface.h"
#include "support/image_compare.h"
#include "support/jpeg_fixture.h"
#include "support/temp_dir.h"

namespace quorix {
namespace {

using quorix::testing::TempDir;

// Reads the whole file, capped at 1 << 26 bytes (64 MiB); a failed read is recorded as a non-fatal
// failure naming the path, and the test goes on with whatever the vector holds.
std::vector<std::uint8_t> bytesOf(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(readFile(path, bytes, 1 << 26).ok()) << path;
    return bytes;
}

// Returns the n bytes starting at offset from as text, or an empty string when the buffer is
// shorter than from + n, so a short or missing file just fails the comparison; the WebP check
// (from 8, n 4) needs at least 12 bytes.
std::string head(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t n) {
    if (bytes.size() < from + n)
        return {};
    return std::string(bytes.begin() + static_cast<long>(from),
                       bytes.begin() + static_cast<long>(from + n));
}

class TransparentEditor : public ::testing::Test {
  protected:
    quorix::testing::FakeUserInterface ui;
    // Declared after ui, so ui is already constructed when the editor is given it: members are
    // initialised in declaration order.
    Editor editor{ui};
    TempDir dir;

    // A round glossy button with a soft outer edge and a half-transparent second shape.
    void drawButton() {
        // A fresh white document each call, so the same picture results whatever was drawn before.
        editor.newDocument(makeColor(255, 255, 255));
        ShapeParameters c;
        c.set(ShapeParameter::Depth, 6);
        c.set(ShapeParameter::Radius, 20);
        c.set(ShapeParameter::Gloss, 200);
        c.setArea(ShapeArea::Both);
        ASSERT_TRUE(editor.renderDrag(c, 10, 10, 110, 50).ok());
        // The same parameters are reused, so the second shape keeps depth 6, radius 20 and gloss
        // 200 and changes only area and opacity; it overlaps the first from (60, 30).
        c.setArea(ShapeArea::Inner);
        c.set(ShapeParameter::Opacity, 50);
        ASSERT_TRUE(editor.renderDrag(c, 60, 30, 150, 80).ok());
    }
    bool saveAs(const std::string& name) {
        // Queued before saveAs because the editor's save dialog takes the next queued choice.
        ui.saveChoices.push_back(dir.file(name));
        return editor.saveAs();
    }
    const Document& doc() const { return editor.document(); }
};

TEST_F(TransparentEditor, SaveAsWritesTheFormatTheNameSays) {
    drawButton();
    ASSERT_TRUE(saveAs("a.bmp"));
    // The extension is matched without regard to case, so b.PNG must still be written as PNG.
    ASSERT_TRUE(saveAs("b.PNG"));
    ASSERT_TRUE(saveAs("c.webp"));
    // Each format is known by its signature: a BMP starts with "BM", a PNG has "PNG" at bytes 1 to
    // 3, and a WebP file, being a RIFF container, has "WEBP" at bytes 8 to 11.
    EXPECT_EQ(head(bytesOf(dir.file("a.bmp")), 0, 2), "BM");
    EXPECT_EQ(head(bytesOf(dir.file("b.PNG")), 1, 3), "PNG");
    EXPECT_EQ(head(bytesOf(dir.file("c.webp")), 8, 4), "WEBP");
    EXPECT_TRUE(ui.notices.empty());
    EXPECT_TRUE(ui.failures.empty());
}

TEST_F(TransparentEditor, AnUnknownExtensionIsRefusedAndNothingIsWritten) {
    drawButton();
    // A first good save sets the document's FileName, which every refused save must leave
    // unchanged.
    ASSERT_TRUE(saveAs("kept.png"));
    // Formats save refuses, a name with no extension, and a name whose last extension is not a
    // format although an earlier one is.
    for (const char* name : {"x.jpg", "x.gif", "noextension", "x.png.txt"}) {
        ui.failures.clear();
        ui.errors.clear();
        EXPECT_FALSE(saveAs(name)) << name;
        ASSERT_EQ(ui.failures.size(), 1u) << name;
        EXPECT_EQ(ui.failures[0], Failure::UnknownFormat);
        // The recorded error is the bare name, although the queued choice is its full path in the
        // temporary folder.
        EXPECT_EQ(ui.errors[0], name);
        EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
        EXPECT_EQ(doc().FileName, dir.file("kept.png"));
    }
}

TEST_F(TransparentEditor, SaveKeepsTheFormatOfTheCurrentName) {
    drawButton();
    ASSERT_TRUE(saveAs("keep.webp"));
    ShapeParameters c;
    ASSERT_TRUE(editor.renderDrag(c, 0, 0, 30, 30).ok());
    // The current name has a writable format, so save writes in place; the one dialog counted is
    // the one saveAs opened.
    editor.save();
    EXPECT_TRUE(ui.saveRequests.size() == 1u);  // no new dialog
    EXPECT_EQ(head(bytesOf(dir.file("keep.webp")), 8, 4), "WEBP");
}

TEST_F(TransparentEditor, SavingANameWithoutAFormatAsksForANewName) {
    // A JPEG opened under its own name cannot be written back as one.
    const std::string photo = dir.file("photo.jpeg");
    quorix::testing::writeJpegFile(photo, Image(20, 10, makeColor(10, 200, 30)));
    ui.openChoices.push_back(photo);
    editor.open();
    ASSERT_EQ(doc().FileName, photo);
    const auto before = bytesOf(photo);
    // Queued for the dialog save must raise, because the current name has no format the editor
    // writes.
    ui.saveChoices.push_back(dir.file("photo.png"));
    editor.save();
    EXPECT_EQ(ui.saveRequests.size(), 1u);
    EXPECT_EQ(bytesOf(photo), before);
    EXPECT_EQ(doc().FileName, dir.file("photo.png"));
}

// Save PNG with the transparent option, open it, save it again: the same file, border or not.
TEST_F(TransparentEditor, PngRoundTripGivesTheSameFile) {
    // drawButton starts a new document on each pass, so the two border settings do not share
    // pictures.
    for (const bool border : {true, false}) {
        drawButton();
        editor.setTransparent(true);
        editor.setBackgroundBorder(border);
        ASSERT_TRUE(saveAs("first.png"));
        // Reopening the file just written makes the second save start from what the PNG reader
        // took in.
        ui.openChoices.push_back(dir.file("first.png"));
        editor.open();
        ASSERT_TRUE(ui.notices.empty());
        ASSERT_TRUE(saveAs("second.png"));
        // Byte equality means writing, reading and writing again loses nothing, alpha included.
        EXPECT_EQ(bytesOf(dir.file("first.png")), bytesOf(dir.file("second.png")))
            << "border " << border;
        ASSERT_TRUE(saveAs("second.webp"));
    }
}

TEST_F(TransparentEditor, OpenedPngAlphaBecomesCoverageOverTheCurrentBackground) {
    const int width = 3;
    std::vector<std::uint8_t> png;
    // One row of three BGRA pixels, four bytes each in blue, green, red, alpha order: red at alpha
    // 0, 128 and 255.
    const std::uint8_t row[] = {0, 0, 255, 0, 0, 0, 255, 128, 0, 0, 255, 255};
    ASSERT_TRUE(encodePng(
                    width, 1, [&](int, std::uint8_t* out) { std::copy(row, row + 12, out); },
                    RowFormat::Bgra, png)
                    .ok());
    const std::string path = dir.file("red.png");
    ASSERT_TRUE(writeFileAtomically(path, png).ok());
    editor.newDocument(makeColor(0, 0, 255));  // blue
    ui.openChoices.push_back(path);
    editor.open();
    const Rect used = doc().UsedRect;
    ASSERT_EQ(used.width(), 3);
    EXPECT_EQ(doc().BackColor, makeColor(0, 0, 255));
    EXPECT_EQ(doc().WorkBitmap.pixel(used.Left, used.Top), makeColor(0, 0, 255));
    // At alpha 128 the red is mixed over the blue background: red 255 x 128 / 255 = 128, blue 255
    // x 127 / 255 = 127.
    EXPECT_EQ(doc().WorkBitmap.pixel(used.Left + 1, used.Top), makeColor(128, 0, 127));
    EXPECT_EQ(doc().WorkBitmap.pixel(used.Left + 2, used.Top), makeColor(255, 0, 0));
    // The coverage plane keeps the file's alpha exactly, while the work bitmap holds the mixed
    // colours.
    EXPECT_EQ(doc().Coverage.at(used.Left, used.Top), 0);
    EXPECT_EQ(doc().Coverage.at(used.Left + 1, used.Top), 128);
    EXPECT_EQ(doc().Coverage.at(used.Left + 2, used.Top), 255);
    EXPECT_EQ(doc().Coverage.at(0, 0), 0);
}

TEST_F(TransparentEditor, OpenChoosesTheReaderByExtension) {
    const Image flat(8, 4, makeColor(30, 90, 200));
    quorix::testing::writeJpegFile(dir.file("a.JPEG"), flat);
    // b.bmp holds JPEG data, so the BMP reader, chosen by the extension, must refuse it.
    quorix::testing::writeJpegFile(dir.file("b.bmp"), flat);
    ui.openChoices.push_back(dir.file("a.JPEG"));
    editor.open();
    EXPECT_TRUE(ui.notices.empty());
    EXPECT_EQ(doc().UsedRect.width(), 8);
    ui.openChoices.push_back(dir.file("b.bmp"));
    editor.open();
    ASSERT_EQ(ui.notices.size(), 1u);
    EXPECT_EQ(ui.notices[0], Notice::NotAValidImage);
    // The same JPEG bytes under a .png name are refused by the PNG reader, with its own notice.
    std::filesystem::copy_file(dir.file("b.bmp"), dir.file("c.png"));
    ui.openChoices.push_back(dir.file("c.png"));
    editor.open();
    ASSERT_EQ(ui.notices.size(), 2u);
    EXPECT_EQ(ui.notices[1], Notice::NotAValidPng);
    EXPECT_EQ(doc().UsedRect.width(), 8);  // the failures changed nothing
}

TEST_F(TransparentEditor, CopyWithTheOptionAddsAPngWithAlpha) {
    drawButton();
    editor.copy();
    EXPECT_TRUE(ui.pngOnClipboard.empty());
    ASSERT_TRUE(ui.clipboard.has_value());
    const Image opaque = *ui.clipboard;
    editor.setTransparent(true);
    // With the option, copy adds a PNG beside the opaque image, which must equal the one copied
    // before.
    editor.copy();
    ASSERT_FALSE(ui.pngOnClipboard.empty());
    EXPECT_TRUE(quorix::testing::sameImage(opaque, *ui.clipboard));
    PngPicture picture;
    ASSERT_TRUE(decodePng(ui.pngOnClipboard, picture).ok());
    ASSERT_TRUE(picture.alpha.sameSize(opaque.width(), opaque.height()));
    EXPECT_EQ(picture.alpha.at(0, 0), 0);
}

TEST_F(TransparentEditor, PasteKeepsThePicturesCoverage) {
    Image image(2, 1, makeColor(0, 255, 0));
    CoveragePlane alpha(2, 1, 255);
    alpha.row(0)[0] = 0;
    ui.pictureOnClipboard = std::make_pair(image, alpha);
    editor.newDocument(makeColor(0, 0, 0));
    editor.paste();
    const Rect used = doc().UsedRect;
    ASSERT_EQ(used.width(), 2);
    EXPECT_EQ(doc().BackColor, makeColor(0, 0, 0));  // not taken from the transparent corner
    // Pasted coverage keeps the picture's alpha: 0 on the left, 255 on the right.
    EXPECT_EQ(doc().Coverage.at(used.Left, used.Top), 0);
    EXPECT_EQ(doc().Coverage.at(used.Left + 1, used.Top), 255);
    EXPECT_EQ(doc().WorkBitmap.pixel(used.Left + 1, used.Top), makeColor(0, 255, 0));
}

// A picture with every alpha and many colours, opened and saved with the transparent option,
// comes back exactly, alpha 0 included, over any background; pixels a later shape left alone
// keep their exact colours too.
TEST_F(TransparentEditor, OpenedPartialAlphaSurvivesATransparentSave) {
    const int width = 256;
    const int height = 6;
    // Blue, green, red and alpha of pixel (x, y); alpha equals x, so a width of 256 runs through
    // every alpha from 0 to 255, and the colour bytes wrap in the uint8_t casts.
    const auto pixel = [](int x, int y, std::uint8_t* p) {
        p[0] = static_cast<std::uint8_t>(x * 7 + y * 50);
        p[1] = static_cast<std::uint8_t>(x * 13 + y);
        p[2] = static_cast<std::uint8_t>(255 - x + y * 31);
        p[3] = static_cast<std::uint8_t>(x);
    };
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(encodePng(
                    width, height,
                    [&](int y, std::uint8_t* out) {
                        for (int x = 0; x < width; ++x)
                            pixel(x, y, out + 4 * x);
                    },
                    RowFormat::Bgra, png)
                    .ok());
    ASSERT_TRUE(writeFileAtomically(dir.file("alpha.png"), png).ok());
    // Several backgrounds, since an opened alpha is folded in over the current background.
    for (const ColorWord back : {makeColor(255, 255, 255), makeColor(128, 128, 128),
                                 makeColor(0, 0, 0), makeColor(10, 200, 90)}) {
        SCOPED_TRACE(back);
        editor.newDocument(back);
        ASSERT_TRUE(editor.open(dir.file("alpha.png")));
        editor.setTransparent(true);
        editor.setBackgroundBorder(false);
        // A shape over the left half; the right half stays as it was placed.
        const Rect used = doc().UsedRect;
        ShapeParameters c;
        ASSERT_TRUE(
            editor.renderDrag(c, used.Left + 2, used.Top - 5, used.Left + 100, used.Bottom + 5)
                .ok());
        ASSERT_TRUE(saveAs("saved.png"));
        PngPicture saved;
        ASSERT_TRUE(decodePng(bytesOf(dir.file("saved.png")), saved).ok());
        ASSERT_TRUE(saved.alpha.sameSize(saved.image.width(), saved.image.height()));
        // The shape's margin widened the saved rectangle on the left and at the top.
        const int dx = used.Left - doc().UsedRect.Left;
        const int dy = used.Top - doc().UsedRect.Top;
        for (int y = 0; y < height; ++y) {
            // Columns from 120 on are 20 clear of where the shape ends, so they hold exactly what
            // was opened.
            for (int x = 120; x < width; ++x) {
                std::uint8_t p[4];
                pixel(x, y, p);
                // makeColor takes red, green, blue, so the BGRA bytes go in as p[2], p[1], p[0];
                // colour must match even at alpha 0.
                ASSERT_EQ(saved.image.pixel(x + dx, y + dy), makeColor(p[2], p[1], p[0]))
                    << x << ", " << y;
                ASSERT_EQ(saved.alpha.at(x + dx, y + dy), p[3]) << x << ", " << y;
            }
        }
    }
}

}  // namespace
}  // namespace quorix
