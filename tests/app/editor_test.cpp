/*
 * Drives Editor through FakeUserInterface. The fake records prompts, notices, errors, failures,
 * refreshed areas and dialog requests, and gives scripted answers from saveAnswers, saveChoices,
 * openChoices and clipboard. Each test gets a fresh editor and temporary folder from the fixture,
 * draws with renderDrag, then checks the document, the undo history, the enabled commands and what
 * the interface was asked to show. Pictures go through real BMP files, so that saved and reopened
 * images can be compared pixel for pixel with the export bitmap.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "app/editor.h"
#include "codecs/bmp.h"
#include "document/export.h"
#include "support/fake_user_interface.h"
#include "support/image_compare.h"
#include "support/temp_dir.h"

namespace quorix {
namespace {

using quorix::testing::FakeUserInterface;
using quorix::testing::sameImage;
using quorix::testing::TempDir;

// The background of a new document, as the first test checks.
constexpr ColorWord kGrey = makeColor(128, 128, 128);
constexpr ColorWord kWhite = makeColor(255, 255, 255);

// Members are built in declaration order, so ui exists before editor, which is constructed with a
// reference to it.
class EditorTest : public ::testing::Test {
  protected:
    FakeUserInterface ui;
    Editor editor{ui};
    TempDir dir;

    void drag(int x1, int y1, int x2, int y2, ShapeParameters controls = {}) {
        // An ASSERT in a helper returns only from the helper, so the calling test goes on after a
        // failed render.
        ASSERT_TRUE(editor.renderDrag(controls, x1, y1, x2, y2).ok());
    }
    // A BMP file of w x h in `fill`, its corner (0, 0) in `corner`.
    std::string bmpFile(const std::string& name, int w, int h, ColorWord fill, ColorWord corner) {
        Image image(w, h, fill);
        // A corner unlike the fill lets a test make open see disagreeing corners, as
        // OpenKeepsTheBackgroundWhenTheCornersDisagree does.
        image.setPixel(0, 0, corner);
        const std::string path = dir.file(name);
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(writeBmpFile(path, image).ok());
        return path;
    }
    const Document& doc() const { return editor.document(); }
};

TEST_F(EditorTest, StartsWithAnEmptyGreyDocument) {
    EXPECT_EQ(doc().DisplayName, "New.bmp");
    EXPECT_EQ(doc().WorkBitmap.width(), 256);
    EXPECT_EQ(doc().WorkBitmap.height(), 256);
    EXPECT_EQ(doc().WorkBitmap.pixel(17, 200), kGrey);
    EXPECT_EQ(doc().UsedRect, kEmptyUsedRect);
    // The three positional members are undo, save and copy, in the order the designated
    // initialisers below spell out.
    EXPECT_EQ(editor.commandStates(), (CommandStates{false, false, false}));
    EXPECT_TRUE(editor.backgroundBorder());
}

TEST_F(EditorTest, RenderEnablesCommandsMarksModifiedAndRepaintsTheMarginBox) {
    drag(40, 30, 10, 10);
    EXPECT_EQ(editor.commandStates(), (CommandStates{true, true, true}));
    EXPECT_TRUE(doc().Modified);
    ASSERT_FALSE(ui.refreshed.empty());
    // The drag runs from lower-right to upper-left; the refreshed box comes out normalised, its
    // far edges one past columns 40 and rows 30.
    EXPECT_EQ(ui.refreshed.back(), (Rect{10, 10, 41, 31}));
}

// A label centred in the content goes in the newest rectangle still drawn, whatever labels lie
// between; a label that cannot be drawn (a family not installed, no rectangle to centre in) is
// reported and changes nothing.
TEST_F(EditorTest, LabelsCentreInTheNewestRectangleOrAreReportedAndChangeNothing) {
    TextStep text;
    text.text = "Ok";
    text.font = "DejaVu Sans";
    text.size = 14;
    text.place.kind = PlacementKind::Content;
    // With nothing drawn there is no rectangle to centre in, so the label fails, is reported as
    // ShapeNotDrawn and adds no undo step.
    EXPECT_FALSE(editor.drawOutline(text, {}).ok());
    ASSERT_EQ(ui.failures, (std::vector<Failure>{Failure::ShapeNotDrawn}));
    EXPECT_EQ(editor.undoHistory().UndoCount(), 0);

    ShapeParameters button;
    button.set(ShapeParameter::Depth, 5);
    // Depth 5 insets each side: 100 + 5 = 105 and 199 - 5 = 194 across, 20 + 5 = 25 and 59 - 5 =
    // 54 down.
    drag(100, 20, 199, 59, button);  // content: columns 105..194, rows 25..54
    drag(10, 10, 49, 49, button);
    // The undone second rectangle no longer counts, so the labels must centre in the first.
    editor.undo();  // the newest rectangle still drawn is the first
    ASSERT_TRUE(editor.drawOutline(text, {}).ok());
    ASSERT_TRUE(editor.drawOutline(text, {}).ok());  // a label between changes nothing
    const DrawnShape* label = editor.newestShape();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->outline);
    EXPECT_GE(label->x1, 105);
    EXPECT_LE(label->x2, 194);
    EXPECT_GE(label->y1, 25);
    EXPECT_LE(label->y2, 54);
    // Centred: as far from the content's left side as from its right, to a pixel.
    EXPECT_LE(std::abs((label->x1 - 105) - (194 - label->x2)), 1);

    const Document before = doc();
    const int steps = editor.undoHistory().UndoCount();
    text.font = "No Such Family Here";
    // An unknown family fails like the empty case: one more failure recorded, no step added and
    // the pixels unchanged.
    EXPECT_FALSE(editor.drawOutline(text, {}).ok());
    EXPECT_EQ(ui.failures.size(), 2u);
    EXPECT_EQ(editor.undoHistory().UndoCount(), steps);
    EXPECT_TRUE(sameImage(before.WorkBitmap, doc().WorkBitmap));
}

TEST_F(EditorTest, RenderThatChangesNoPixelStillCountsAsAStep) {
    ShapeParameters flat;
    flat.setArea(ShapeArea::Frame);
    // A frame of depth 0 changes no pixel, yet the render is still one undo step and marks the
    // document modified.
    flat.set(ShapeParameter::Depth, 0);
    drag(10, 10, 30, 30, flat);
    EXPECT_EQ(editor.undoHistory().UndoCount(), 1);
    EXPECT_TRUE(doc().Modified);
    EXPECT_EQ(editor.commandStates(), (CommandStates{true, true, true}));
}

TEST_F(EditorTest, NewCancelledAtThePromptChangesNothing) {
    drag(10, 10, 50, 50);
    // Cancel at the save prompt asks once and leaves the drawing, the history and the grey
    // background in place.
    ui.saveAnswers = {SaveAnswer::Cancel};
    editor.newPicture(NewBackground::White);
    EXPECT_EQ(ui.prompts, 1);
    EXPECT_EQ(editor.undoHistory().UndoCount(), 1);
    EXPECT_TRUE(doc().Modified);
    EXPECT_EQ(doc().BackColor, kGrey);
}

TEST_F(EditorTest, NewAnsweredNoStartsAFreshDocument) {
    drag(10, 10, 300, 50);
    ui.saveAnswers = {SaveAnswer::No};
    editor.newPicture(NewBackground::Black);
    EXPECT_EQ(doc().BackColor, makeColor(0, 0, 0));
    EXPECT_EQ(doc().WorkBitmap.width(), 256);
    EXPECT_EQ(doc().UsedRect, kEmptyUsedRect);
    EXPECT_FALSE(doc().Modified);
    EXPECT_EQ(editor.undoHistory().UndoCount(), 0);
    EXPECT_EQ(editor.commandStates(), (CommandStates{false, false, false}));
    EXPECT_EQ(ui.documentNames.back(), "New.bmp");
}

TEST_F(EditorTest, NewAnsweredYesSavesFirstOrStopsWhenTheDialogIsCancelled) {
    drag(10, 10, 50, 50);
    ui.saveAnswers = {SaveAnswer::Yes};
    editor.newPicture(NewBackground::White);  // the save dialog is cancelled
    EXPECT_EQ(doc().BackColor, kGrey);
    EXPECT_TRUE(doc().Modified);

    const std::string path = dir.file("first.bmp");
    ui.saveAnswers = {SaveAnswer::Yes};
    ui.saveChoices = {path};
    editor.newPicture(NewBackground::White);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(doc().BackColor, kWhite);
    // An unnamed document offers New.bmp as the file name in the save dialog.
    EXPECT_EQ(ui.saveRequests.back().fileName, "New.bmp");
}

TEST_F(EditorTest, NewOnTheSurfaceColourUsesTheTextureMeanOnlyWithoutColourising) {
    // With no texture placed, the Surface background is a fixed colour.
    EXPECT_EQ(editor.newBackgroundColor(NewBackground::Surface), makeColor(128, 160, 192));
    Image texture(2, 1, makeColor(10, 20, 30));
    texture.setPixel(1, 0, makeColor(30, 40, 51));
    editor.placeTexture(texture);
    // The mean of the two texture pixels per channel: (10+30)/2 = 20, (20+40)/2 = 30 and (30+51)/2
    // = 40, with the half dropped.
    EXPECT_EQ(editor.newBackgroundColor(NewBackground::Surface), makeColor(20, 30, 40));
    editor.setColorizeTexture(true);
    // With colourising on, the surface colour setting is used instead of the texture mean.
    EXPECT_EQ(editor.newBackgroundColor(NewBackground::Surface), editor.settings().SurfaceColor);
    editor.setSurfaceColor(makeColor(1, 2, 3));
    EXPECT_EQ(editor.newBackgroundColor(NewBackground::Surface), makeColor(1, 2, 3));
}

struct PlacementRow {
    int w, h;
    int docW, docH;
    Rect used;
};

TEST_F(EditorTest, OpenCentresTheImageAndSizesTheDocument) {
    // 256 is the smallest document size; wider pictures get a wider document, and 300 and 257 both
    // give 320. The picture sits at half the spare space, rounded down: (320-300)/2 = 10,
    // (256-200)/2 = 28 and (320-257)/2 = 31.
    const PlacementRow rows[] = {
        {100, 100, 256, 256, {78, 78, 178, 178}},
        {300, 200, 320, 256, {10, 28, 310, 228}},
        {257, 64, 320, 256, {31, 96, 288, 160}},
        {1, 1, 256, 256, {127, 127, 128, 128}},
    };
    for (const PlacementRow& row : rows) {
        // Each row rewrites the same file name, so the checks after the loop see the last row's
        // file.
        const std::string path = bmpFile("in.bmp", row.w, row.h, kWhite, kWhite);
        ui.openChoices = {path};
        editor.open();
        EXPECT_EQ(doc().WorkBitmap.width(), row.docW);
        EXPECT_EQ(doc().WorkBitmap.height(), row.docH);
        EXPECT_EQ(doc().UsedRect, row.used);
        EXPECT_EQ(doc().BackColor, kWhite);
        // fits records the size the view was last asked to fit.
        EXPECT_EQ(ui.fits.back(), std::make_pair(row.docW, row.docH));
    }
    EXPECT_EQ(doc().FileName, dir.file("in.bmp"));
    EXPECT_EQ(doc().DisplayName, "in.bmp");
    EXPECT_EQ(doc().DisplayName, "in.bmp");
    // The data folder is kept with a trailing '/'.
    EXPECT_EQ(editor.dataFolder(), dir.path() + "/");
    EXPECT_FALSE(doc().Modified);
    // An opened, unchanged picture has nothing to undo but can still be saved and copied.
    EXPECT_EQ(editor.commandStates(), (CommandStates{false, true, true}));
}

TEST_F(EditorTest, OpenKeepsTheBackgroundWhenTheCornersDisagree) {
    ui.saveAnswers = {SaveAnswer::No};
    editor.newPicture(NewBackground::Black);
    ui.openChoices = {bmpFile("odd.bmp", 10, 10, kWhite, makeColor(1, 2, 3))};
    editor.open();
    // The corners disagree (white fill, a corner of 1, 2, 3), so the black background is kept. The
    // picture's corner lands at (256-10)/2 = 123.
    EXPECT_EQ(doc().BackColor, makeColor(0, 0, 0));
    EXPECT_EQ(doc().WorkBitmap.pixel(0, 0), makeColor(0, 0, 0));
    EXPECT_EQ(doc().WorkBitmap.pixel(123, 123), makeColor(1, 2, 3));
}

TEST_F(EditorTest, OpenOfAnUnreadableFileLeavesTheDocumentButRemembersTheFolder) {
    drag(10, 10, 50, 50);
    const Image before = doc().WorkBitmap;
    const std::string path = dir.file("photo.bmp");
    // A file with a .bmp name but content that is not a bitmap.
    std::ofstream(path) << "\xFF\xD8\xFF\xE0 not a bitmap";
    ui.saveAnswers = {SaveAnswer::No};
    ui.openChoices = {path};
    editor.open();
    EXPECT_EQ(ui.notices, std::vector<Notice>{Notice::NotAValidImage});
    EXPECT_TRUE(sameImage(before, doc().WorkBitmap));
    // The failed open keeps the one drawing step, and its folder is still remembered.
    EXPECT_EQ(editor.undoHistory().UndoCount(), 1);
    EXPECT_EQ(doc().DisplayName, "New.bmp");
    EXPECT_EQ(editor.dataFolder(), dir.path() + "/");
}

TEST_F(EditorTest, OpenDialogStartsInTheFolderFromBeforeTheSavePrompt) {
    editor.setDataFolder("/old/");
    drag(10, 10, 50, 50);
    ui.saveAnswers = {SaveAnswer::Yes};
    ui.saveChoices = {dir.file("saved.bmp")};
    editor.open();
    ASSERT_EQ(ui.openFolders.size(), 1u);
    // The open dialog's folder is taken before the save prompt's save moves the data folder.
    EXPECT_EQ(ui.openFolders[0], "/old/");
    EXPECT_EQ(editor.dataFolder(), dir.path() + "/");  // the save moved it
}

TEST_F(EditorTest, DropOpensOnlyTheFirstFileAndKeepsTheDataFolder) {
    const std::string first = bmpFile("a.bmp", 20, 10, kWhite, kWhite);
    const std::string second = bmpFile("b.bmp", 30, 30, kGrey, kGrey);
    editor.setDataFolder("/kept/");
    // open with a path, as used for a dropped file, leaves the data folder as it was.
    editor.open(first);
    EXPECT_EQ(doc().DisplayName, "a.bmp");
    EXPECT_EQ(doc().UsedRect.width(), 20);
    EXPECT_EQ(editor.dataFolder(), "/kept/");

    // A folder path is reported like any other file that is not a bitmap.
    editor.open(dir.path());  // a folder is not a bitmap
    EXPECT_EQ(ui.notices.back(), Notice::NotAValidImage);
    EXPECT_EQ(doc().DisplayName, "a.bmp");
}

TEST_F(EditorTest, PasteWithoutAnImageSaysSoWithoutPrompting) {
    drag(10, 10, 50, 50);
    // The clipboard is checked before the save prompt, so a modified document is not asked about.
    editor.paste();
    EXPECT_EQ(ui.prompts, 0);
    EXPECT_EQ(ui.notices, std::vector<Notice>{Notice::ClipboardHasNoImage});
}

TEST_F(EditorTest, PastedImagesAreUnnamedAndUnmodified) {
    ui.openChoices = {bmpFile("named.bmp", 5, 5, kWhite, kWhite)};
    editor.open();
    ui.clipboard = Image(4, 3, makeColor(9, 9, 9));
    editor.paste();
    EXPECT_EQ(doc().FileName, "");
    EXPECT_EQ(doc().DisplayName, "New.bmp");
    // The background comes from the pasted image, whose pixels are all 9, 9, 9.
    EXPECT_EQ(doc().BackColor, makeColor(9, 9, 9));
    EXPECT_FALSE(doc().Modified);
    EXPECT_EQ(editor.commandStates(), (CommandStates{false, true, true}));
    // Save on a pasted document asks for a name.
    editor.save();
    ASSERT_EQ(ui.saveRequests.size(), 1u);
    EXPECT_EQ(ui.saveRequests[0].fileName, "New.bmp");
}

TEST_F(EditorTest, SaveAsWritesTheExportAndRenamesTheDocument) {
    drag(20, 20, 60, 40);
    ui.saveChoices = {dir.file("button.bmp")};
    editor.saveAs();
    EXPECT_FALSE(doc().Modified);
    EXPECT_EQ(doc().DisplayName, "button.bmp");
    EXPECT_EQ(ui.documentNames.back(), "button.bmp");
    EXPECT_EQ(editor.dataFolder(), dir.path() + "/");
    Image written;
    ASSERT_TRUE(readBmpFile(dir.file("button.bmp"), written).ok());
    EXPECT_TRUE(sameImage(editor.exportBitmap(), written));
    // The save command stays enabled after a save.
    EXPECT_TRUE(editor.commandStates().save);
}

TEST_F(EditorTest, SaveReplacesTheFileWithoutADialogAndKeepsTheFolder) {
    drag(20, 20, 60, 40);
    ui.saveChoices = {dir.file("b.bmp")};
    editor.saveAs();
    editor.setDataFolder("/elsewhere/");
    drag(70, 70, 90, 90);
    editor.save();
    // Still one request: save on a named document writes to its file without a dialog.
    EXPECT_EQ(ui.saveRequests.size(), 1u);
    EXPECT_EQ(editor.dataFolder(), "/elsewhere/");
    EXPECT_FALSE(doc().Modified);
    Image written;
    ASSERT_TRUE(readBmpFile(dir.file("b.bmp"), written).ok());
    EXPECT_TRUE(sameImage(editor.exportBitmap(), written));
}

TEST_F(EditorTest, FailedSaveReportsTheReasonAndKeepsTheDocumentModified) {
    drag(20, 20, 60, 40);
    const std::string blocked = dir.file("folder.bmp");
    // A folder under the target name makes writing the file fail.
    std::filesystem::create_directory(blocked);
    ui.saveChoices = {blocked};
    EXPECT_FALSE(editor.saveAs());
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_NE(ui.errors[0].find("folder.bmp"), std::string::npos);
    EXPECT_TRUE(doc().Modified);
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    // A failed save inside the prompt stops the command that asked.
    ui.saveAnswers = {SaveAnswer::Yes};
    ui.saveChoices = {blocked};
    editor.newPicture(NewBackground::White);
    // The prompt's save fails, so newPicture stops and the background stays grey.
    EXPECT_EQ(doc().BackColor, kGrey);
}

TEST_F(EditorTest, ExportFramesOnlyWhenACornerDiffersFromTheBackground) {
    drag(20, 20, 59, 39);  // square corners: the corner pixels are shaded
    editor.setBackgroundBorder(true);
    Image framed = editor.exportBitmap();
    // The drag covers 40 x 20 pixels (columns 20..59, rows 20..39); a one-pixel background frame
    // on each side makes it 42 x 22.
    EXPECT_EQ(framed.width(), 42);
    EXPECT_EQ(framed.height(), 22);
    EXPECT_EQ(framed.pixel(0, 0), kGrey);
    EXPECT_EQ(framed.pixel(41, 21), kGrey);
    EXPECT_EQ(framed.pixel(1, 1), doc().WorkBitmap.pixel(20, 20));
    editor.setBackgroundBorder(!editor.backgroundBorder());
    EXPECT_FALSE(editor.backgroundBorder());
    EXPECT_EQ(editor.exportBitmap().width(), 40);

    // Rounded and anti-aliased: the outermost corner pixels stay background, so no frame.
    ui.saveAnswers = {SaveAnswer::No};
    editor.newPicture(NewBackground::Gray);
    ShapeParameters rounded;
    rounded.set(ShapeParameter::Radius, 12);
    drag(20, 20, 59, 39, rounded);
    editor.setBackgroundBorder(true);
    EXPECT_EQ(editor.exportBitmap().width(), 40);
}

TEST_F(EditorTest, EmptyUsedRectIsNeitherSavedNorCopied) {
    // The shape lies wholly outside the picture, so UsedRect stays empty. Save stays enabled so
    // that saving can explain why nothing is written.
    drag(-100, -100, -80, -80);  // wholly above and left of the image
    EXPECT_FALSE(doc().UsedRect.hasContent());
    EXPECT_TRUE(editor.commandStates().save);
    editor.save();
    editor.copy();
    EXPECT_TRUE(ui.saveRequests.empty());
    EXPECT_FALSE(ui.clipboard.has_value());
    // One notice per command, in the order the commands ran.
    EXPECT_EQ(ui.notices, (std::vector<Notice>{Notice::NothingToSave, Notice::NothingToCopy}));
}

TEST_F(EditorTest, CopyPutsTheSaveImageOnTheClipboard) {
    drag(20, 20, 59, 39);
    editor.copy();
    ASSERT_TRUE(ui.clipboard.has_value());
    EXPECT_TRUE(sameImage(editor.exportBitmap(), *ui.clipboard));
    EXPECT_TRUE(doc().Modified);
    ui.clipboardStatus = Status::failure("The clipboard cannot be opened.");
    editor.copy();
    ASSERT_EQ(ui.errors.size(), 1u);
}

TEST_F(EditorTest, UndoingEverythingLeavesAModifiedButEmptyDocument) {
    drag(10, 10, 300, 40);
    drag(20, 20, 30, 30);
    editor.undo();
    EXPECT_EQ(editor.commandStates(),
              (CommandStates{.undo = true, .save = true, .copy = true, .redo = true}));
    editor.undo();
    EXPECT_EQ(editor.commandStates(),
              (CommandStates{.undo = false, .save = false, .copy = false, .redo = true}));
    EXPECT_EQ(doc().WorkBitmap.width(), 256);
    // After everything is undone, the whole 256 x 256 picture is refreshed.
    EXPECT_EQ(ui.refreshed.back(), (Rect{0, 0, 256, 256}));
    EXPECT_TRUE(doc().Modified);
    // Nothing drawn: closing does not ask.
    EXPECT_TRUE(editor.mayClose());
    EXPECT_EQ(ui.prompts, 0);
}

TEST_F(EditorTest, RedoDoesTheUndoneStepAgainUntilTheNextNewStateOfTheDocument) {
    drag(10, 10, 300, 40);
    const Image drawn = doc().WorkBitmap;
    ui.saveChoices = {dir.file("r.bmp")};
    editor.saveAs();
    editor.undo();
    editor.redo();
    EXPECT_TRUE(sameImage(drawn, doc().WorkBitmap));
    // The drag to column 300 widened the document to 320, so redo refreshes the whole grown
    // picture.
    EXPECT_EQ(ui.refreshed.back(), (Rect{0, 0, 320, 256}));  // the picture grew back
    EXPECT_TRUE(doc().Modified);
    EXPECT_EQ(editor.commandStates(),
              (CommandStates{.undo = true, .save = true, .copy = true, .redo = false}));
    editor.redo();  // nothing more to redo: nothing changes
    EXPECT_TRUE(sameImage(drawn, doc().WorkBitmap));

    // What forgets the steps to redo: a new render, a new picture, an open, a paste.
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"render", [&] { drag(50, 50, 60, 60); }},
        {"new", [&] { editor.newDocument(kWhite); }},
        {"open",
         [&] {
             ui.saveAnswers = {SaveAnswer::No};
             ui.openChoices = {bmpFile("o.bmp", 5, 5, kWhite, kWhite)};
             editor.open();
         }},
        {"paste",
         [&] {
             ui.saveAnswers = {SaveAnswer::No};
             ui.clipboard = Image(4, 4, kWhite);
             editor.paste();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with exactly one step to redo.
        drag(10, 10, 30, 30);
        editor.undo();
        ASSERT_TRUE(editor.commandStates().redo);
        c.run();
        EXPECT_FALSE(editor.commandStates().redo);
        EXPECT_EQ(editor.undoHistory().RedoCount(), 0);
    }
}

TEST_F(EditorTest, AShapeOutsideThePictureKeepsSaveAndCopyEnabledToExplain) {
    // The drag lies wholly above and left of the picture, yet all three commands stay enabled.
    drag(-40, -40, -20, -20);
    ASSERT_FALSE(doc().UsedRect.hasContent());
    EXPECT_EQ(editor.commandStates(), (CommandStates{true, true, true}));
    editor.copy();
    ASSERT_EQ(ui.notices.size(), 1u);
}

TEST_F(EditorTest, UndoAfterSaveDoesNotMakeTheDocumentModified) {
    drag(10, 10, 40, 40);
    drag(50, 50, 80, 80);
    ui.saveChoices = {dir.file("u.bmp")};
    editor.saveAs();
    editor.undo();
    // The undo after a save keeps Modified false, so mayClose does not prompt.
    EXPECT_FALSE(doc().Modified);
    EXPECT_TRUE(editor.mayClose());
    EXPECT_EQ(ui.prompts, 0);
}

TEST_F(EditorTest, PromptYesOnANamedDocumentStillShowsSaveAs) {
    ui.openChoices = {bmpFile("named.bmp", 50, 50, kWhite, kWhite)};
    editor.setDataFolder("/start/");
    editor.open();
    drag(100, 100, 120, 120);
    ui.saveAnswers = {SaveAnswer::Yes};
    EXPECT_FALSE(editor.mayClose());  // the Save As dialog is cancelled
    ASSERT_EQ(ui.saveRequests.size(), 1u);
    // The dialog offers the opened file's name and the folder it was opened from, which open set
    // in place of "/start/".
    EXPECT_EQ(ui.saveRequests[0].fileName, "named.bmp");
    EXPECT_EQ(ui.saveRequests[0].folder, dir.path() + "/");
    ui.saveAnswers = {SaveAnswer::No};
    EXPECT_TRUE(editor.mayClose());
}

TEST_F(EditorTest, SavedDocumentsReopenPixelForPixel) {
    ShapeParameters glossy;
    glossy.set(ShapeParameter::Radius, 10);
    glossy.set(ShapeParameter::Gloss, 120);
    drag(10, 10, 129, 49, glossy);
    ShapeParameters sunken;
    sunken.setRelief(Relief::Sunken);
    drag(30, 20, 80, 40, sunken);
    ui.saveChoices = {dir.file("round.bmp")};
    editor.saveAs();
    const Image exported = editor.exportBitmap();
    ui.openChoices = {dir.file("round.bmp")};
    editor.open();
    // The reopened file, rebuilt into an export from the new document, matches the export that was
    // saved.
    EXPECT_TRUE(sameImage(exported, quorix::BuildExportBitmap(doc(), false)));
}

TEST_F(EditorTest, FailedTextureLoadIsReportedAndChangesNothing) {
    const RenderSettings before = editor.settings();
    // Each missing file, with either extension, gives one error and leaves the settings unchanged.
    EXPECT_FALSE(editor.loadTexture(dir.file("missing.jpg")).ok());
    EXPECT_FALSE(editor.loadTexture(dir.file("missing.bmp")).ok());
    EXPECT_EQ(ui.errors.size(), 2u);
    EXPECT_EQ(editor.settings().UseTexture, before.UseTexture);
    // A texture width of 0 means no texture is loaded.
    EXPECT_EQ(editor.textures().TexWidth(), 0);
}

}  // namespace
}  // namespace quorix

namespace quorix {
namespace {

// A shape whose picture would pass the memory bound changes nothing and says so.
TEST_F(EditorTest, RenderTooLargeForMemoryChangesNothing) {
    const Image before = doc().WorkBitmap;
    // A 30000 x 30000 drag needs a picture beyond the memory bound.
    EXPECT_FALSE(editor.renderDrag(ShapeParameters{}, 0, 0, 30000, 30000).ok());
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(editor.undoHistory().UndoCount(), 0);
    EXPECT_EQ(doc().UsedRect, kEmptyUsedRect);
    EXPECT_FALSE(doc().Modified);
    // Everything is as at the start: no step, not modified, and no command enabled.
    EXPECT_EQ(editor.commandStates(), (CommandStates{false, false, false}));
    EXPECT_TRUE(sameImage(before, doc().WorkBitmap));
}

}  // namespace
}  // namespace quorix
