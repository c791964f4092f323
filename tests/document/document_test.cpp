/*
 * Checks the document rules: side lengths, what a new picture resets, refitting the bitmap to its
 * used rectangle, splitting paths, and cutting the export bitmap to the used rectangle with an
 * optional background frame.
 */
#include <gtest/gtest.h>

#include "document/document.h"
#include "document/export.h"

namespace quorix {
namespace {

TEST(Document, SizeRule) {
    // Each row is an input and its expected side: up to 256 gives 256, and above that the side
    // rounds up to a multiple of 64, so 1000 gives 1024.
    const int rows[][2] = {{-1, 256},  {0, 256},   {1, 256},   {256, 256},
                           {257, 320}, {320, 320}, {321, 384}, {1000, 1024}};
    for (const auto& row : rows)
        EXPECT_EQ(documentSide(row[0]), row[1]) << row[0];
    EXPECT_EQ(documentSideForImage(1), 256);
    EXPECT_EQ(documentSideForImage(300), 320);
}

TEST(Document, NewPictureEmptiesEverything) {
    Document doc;
    doc.WorkBitmap = Image(320, 384, 0);
    doc.UsedRect = {3, 4, 300, 380};
    doc.FileName = "/a/b.bmp";
    doc.DisplayName = "b.bmp";
    doc.Modified = true;
    NewPicture(doc, makeColor(1, 2, 3));
    EXPECT_EQ(doc.UsedRect, kEmptyUsedRect);
    EXPECT_EQ(doc.FileName, "");
    EXPECT_EQ(doc.DisplayName, "New.bmp");
    EXPECT_FALSE(doc.Modified);
    EXPECT_EQ(doc.BackColor, makeColor(1, 2, 3));
    EXPECT_EQ(doc.WorkBitmap.width(), 256);
    EXPECT_EQ(doc.WorkBitmap.height(), 256);
    EXPECT_EQ(doc.WorkBitmap.pixel(255, 255), makeColor(1, 2, 3));
}

TEST(Document, FitKeepsPixelsAndFillsNewOnesWithTheBackground) {
    Document doc;
    NewPicture(doc, makeColor(9, 9, 9));
    doc.WorkBitmap.setPixel(250, 10, makeColor(1, 1, 1));
    // A used rectangle reaching 300 grows both sides to 320; existing pixels stay, and the new
    // ones take the background.
    doc.UsedRect = {0, 0, 257, 300};
    FitWorkBitmap(doc);
    EXPECT_EQ(doc.WorkBitmap.width(), 320);
    EXPECT_EQ(doc.WorkBitmap.height(), 320);
    EXPECT_EQ(doc.WorkBitmap.pixel(250, 10), makeColor(1, 1, 1));
    EXPECT_EQ(doc.WorkBitmap.pixel(319, 319), makeColor(9, 9, 9));
    doc.UsedRect = {0, 0, 251, 20};
    FitWorkBitmap(doc);
    EXPECT_EQ(doc.WorkBitmap.width(), 256);
    EXPECT_EQ(doc.WorkBitmap.height(), 256);
    EXPECT_EQ(doc.WorkBitmap.pixel(250, 10), makeColor(1, 1, 1));
}

TEST(Document, PathParts) {
    EXPECT_EQ(fileNamePart("/home/u/b.bmp"), "b.bmp");
    EXPECT_EQ(folderPart("/home/u/b.bmp"), "/home/u/");
    EXPECT_EQ(fileNamePart("b.bmp"), "b.bmp");
    EXPECT_EQ(folderPart("b.bmp"), "");
}

TEST(BuildExportBitmap, FrameOnlyWhereACornerDiffers) {
    Document doc;
    NewPicture(doc, makeColor(50, 50, 50));
    // Right and bottom are exclusive: 14 − 10 gives width 4, 23 − 20 gives height 3, and (12, 21)
    // lands at (2, 1).
    doc.UsedRect = {10, 20, 14, 23};
    doc.WorkBitmap.setPixel(12, 21, makeColor(200, 0, 0));
    Image plain = BuildExportBitmap(doc, true);
    EXPECT_EQ(plain.width(), 4);
    EXPECT_EQ(plain.height(), 3);
    EXPECT_EQ(plain.pixel(2, 1), makeColor(200, 0, 0));

    doc.WorkBitmap.setPixel(13, 22, makeColor(0, 0, 1));  // the bottom-right corner
    Image framed = BuildExportBitmap(doc, true);
    // A differing corner adds a one-pixel background border, so that corner moves to (4, 3) of a 6
    // × 5 bitmap; passing false keeps the plain crop.
    EXPECT_EQ(framed.width(), 6);
    EXPECT_EQ(framed.height(), 5);
    EXPECT_EQ(framed.pixel(0, 0), makeColor(50, 50, 50));
    EXPECT_EQ(framed.pixel(4, 3), makeColor(0, 0, 1));
    EXPECT_EQ(framed.pixel(5, 4), makeColor(50, 50, 50));
    EXPECT_EQ(BuildExportBitmap(doc, false).width(), 4);
}

}  // namespace
}  // namespace quorix
