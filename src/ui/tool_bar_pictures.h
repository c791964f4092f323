#pragma once

#include <QPixmap>

namespace quorix {

// The 16 x 16 pictures of the main window's tool bars (`ImageList2`).
enum class ToolBarPicture {
    NewPage = 0,     // a blank page
    OpenFolder = 1,  // an open folder
    Diskette = 2,
    TwoPages = 3,
    Clipboard = 4,  // a clipboard with a page
    CurvedArrow = 5,
    CurvedArrowForward = 6,  // the curved arrow mirrored, for Redo
};

QPixmap toolBarPicture(ToolBarPicture picture);

}  // namespace quorix
