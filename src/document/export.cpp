#include "document/export.h"

namespace quorix {

Image BuildExportBitmap(const Document& doc, bool backgroundBorder) {
    const Rect& u = doc.UsedRect;
    const Image& work = doc.WorkBitmap;
    bool frame = false;
    if (backgroundBorder) {
        frame = work.pixel(u.Left, u.Top) != doc.BackColor ||
                work.pixel(u.Left, u.Bottom - 1) != doc.BackColor ||
                work.pixel(u.Right - 1, u.Top) != doc.BackColor ||
                work.pixel(u.Right - 1, u.Bottom - 1) != doc.BackColor;
    }
    const int border = frame ? 1 : 0;
    Image out(u.width() + 2 * border, u.height() + 2 * border, doc.BackColor);
    out.copyFrom(work, u.Left, u.Top, border, border, u.width(), u.height());
    return out;
}

}  // namespace quorix
