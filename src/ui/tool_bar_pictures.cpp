/*
 * Keeps the tool bar pictures as XPM text arrays and builds a QPixmap from the one that a
 * ToolBarPicture value selects. In each array the first string is the XPM header: width, height,
 * number of colours and characters per pixel. The colour entries follow, with "None" as
 * transparent, and then one string per row. The forward arrow has no array of its own and is made
 * by mirroring the curved arrow left to right.
 */
#include "ui/tool_bar_pictures.h"

namespace quorix {

namespace {

// XPM pictures, 16 x 16, one character per pixel; '.' is transparent.
// clang-format off
const char* const kNewPage[] = {
    "16 16 3 1", ". c None", "k c #000000", "w c #FFFFFF",
    "................",
    "..kkkkkkkkk.....",
    "..kwwwwwwwkk....",
    "..kwwwwwwwkwk...",
    "..kwwwwwwwkwwk..",
    "..kwwwwwwwkkkkk.",
    "..kwwwwwwwwwwwk.",
    "..kwwwwwwwwwwwk.",
    "..kwwwwwwwwwwwk.",
    "..kwwwwwwwwwwwk.",
    "..kwwwwwwwwwwwk.",
    "..kwwwwwwwwwwwk.",
    "..kwwwwwwwwwwwk.",
    "..kwwwwwwwwwwwk.",
    "..kkkkkkkkkkkkk.",
    "................",
};

const char* const kOpenFolder[] = {
    "16 16 5 1", ". c None", "k c #000000", "y c #FFE070", "o c #C89820", "w c #FFF8D0",
    "................",
    "................",
    "..kkkk..........",
    ".kwyyyk.........",
    ".kyyyyykkkkkk...",
    ".kyyyyyyyyyyyk..",
    ".kyyyykkkkkkkkkk",
    ".kyyykoooooooook",
    ".kyykoooooooook.",
    ".kyykoooooooook.",
    ".kykoooooooook..",
    ".kykoooooooook..",
    ".kkoooooooook...",
    ".kkkkkkkkkkkk...",
    "................",
    "................",
};

// The colour entries here run over two source lines; the header's colour count, 6, counts the
// entries, not the lines.
const char* const kDiskette[] = {
    "16 16 6 1", ". c None", "k c #000000", "n c #203880", "w c #FFFFFF", "s c #C0C0C0",
    "d c #404040",
    "................",
    ".kkkkkkkkkkkkkk.",
    ".knwwwwwwwwwwnk.",
    ".knwwwwwwwwwwnk.",
    ".knwddddddddwnk.",
    ".knwwwwwwwwwwnk.",
    ".knwddddddddwnk.",
    ".knwwwwwwwwwwnk.",
    ".knnnnnnnnnnnnk.",
    ".knnssssssssnnk.",
    ".knnssddssssnnk.",
    ".knnssddssssnnk.",
    ".knnssddssssnnk.",
    ".knnssssssssnnk.",
    ".kkkkkkkkkkkkkk.",
    "................",
};

// The header's width and height must match the rows: 16 strings of 16 characters each, every
// character one of the declared colour keys.
const char* const kTwoPages[] = {
    "16 16 4 1", ". c None", "k c #000000", "w c #FFFFFF", "g c #808080",
    "kkkkkkkkk.......",
    "kwwwwwwwk.......",
    "kwggggwwk.......",
    "kwwwwwwwk.......",
    "kwggggwwk.......",
    "kwwwwwwkkkkkkkk.",
    "kwggggwkwwwwwwk.",
    "kwwwwwwkwggggwk.",
    "kwggggwkwwwwwwk.",
    "kwwwwwwkwggggwk.",
    "kkkkkkkkwwwwwwk.",
    ".......kwggggwk.",
    ".......kwwwwwwk.",
    ".......kwggggwk.",
    ".......kwwwwwwk.",
    ".......kkkkkkkk.",
};

const char* const kClipboard[] = {
    "16 16 6 1", ". c None", "k c #000000", "r c #A06830", "s c #C0C0C0", "w c #FFFFFF",
    "g c #808080",
    ".....kkkkk......",
    ".kkkkksssskkkk..",
    ".krrkssssssrrk..",
    ".krrkkkkkkkrrk..",
    ".krrrrrrrrrrrk..",
    ".krrrrkkkkkkkkkk",
    ".krrrrkwwwwwwwwk",
    ".krrrrkwggggggwk",
    ".krrrrkwwwwwwwwk",
    ".krrrrkwggggggwk",
    ".krrrrkwwwwwwwwk",
    ".krrrrkwggggggwk",
    ".krrrrkwwwwwwwwk",
    ".krrrrkwggggwwwk",
    ".kkkkkkwwwwwwwwk",
    "......kkkkkkkkkk",
};

// CurvedArrowForward is built from this array too, so any change here changes both arrows.
const char* const kCurvedArrow[] = {
    "16 16 3 1", ". c None", "b c #2050C0", "n c #102860",
    "................",
    "................",
    "................",
    "....n...........",
    "...nb...........",
    "..nbbnnnnnnn....",
    ".nbbbbbbbbbbnn..",
    "..nbbnnnnnnbbbn.",
    "...nb......nbbn.",
    "....n.......nbbn",
    "............nbbn",
    "............nbbn",
    "...........nbbn.",
    "........nnnbbn..",
    "........nbbbn...",
    "........nnnn....",
};
// clang-format on

}  // namespace

// Each call builds a new pixmap from its array; a caller that needs the picture again keeps the
// returned pixmap.
QPixmap toolBarPicture(ToolBarPicture picture) {
    switch (picture) {
        case ToolBarPicture::NewPage:
            return QPixmap(kNewPage);
        case ToolBarPicture::OpenFolder:
            return QPixmap(kOpenFolder);
        case ToolBarPicture::Diskette:
            return QPixmap(kDiskette);
        case ToolBarPicture::TwoPages:
            return QPixmap(kTwoPages);
        case ToolBarPicture::Clipboard:
            return QPixmap(kClipboard);
        case ToolBarPicture::CurvedArrow:
            return QPixmap(kCurvedArrow);
        case ToolBarPicture::CurvedArrowForward:
            // mirrored(true, false) flips horizontally only, so the rows stay in place and each
            // row is reversed; the detour through QImage is needed because QPixmap has no
            // mirrored() of its own.
            return QPixmap::fromImage(QPixmap(kCurvedArrow).toImage().mirrored(true, false));
    }
    // Reached only for a value outside the enum, such as one cast from the integer 7; the null
    // pixmap shows no picture.
    return QPixmap();
}

}  // namespace quorix
