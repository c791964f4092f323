/*
 * Works out the exported rectangle and whether it is framed, then produces the picture either row
 * by row straight from the document or as an image of its own. Both paths read the same layout, so
 * a streamed export and a built one hold the same pixels.
 */
#include "document/export.h"

#include <cstring>

namespace quorix {

ExportLayout exportLayout(const Document& doc, bool backgroundBorder) {
    const Rect& u = doc.UsedRect;
    const Image& work = doc.WorkBitmap;
    ExportLayout layout;
    layout.used = u;
    if (backgroundBorder) {
        // UsedRect is half-open, so its corner pixels lie at Right - 1 and Bottom - 1.
        layout.frame = work.pixel(u.Left, u.Top) != doc.BackColor ||
                       work.pixel(u.Left, u.Bottom - 1) != doc.BackColor ||
                       work.pixel(u.Right - 1, u.Top) != doc.BackColor ||
                       work.pixel(u.Right - 1, u.Bottom - 1) != doc.BackColor;
    }
    const int border = layout.frame ? 1 : 0;
    // A framed used rectangle of 10 x 5 exports as 12 x 7.
    layout.width = u.width() + 2 * border;
    layout.height = u.height() + 2 * border;
    return layout;
}

void exportRow(const Document& doc, const ExportLayout& layout, int y, std::uint8_t* out) {
    const int border = layout.frame ? 1 : 0;
    const int sourceRow = layout.used.Top + y - border;
    // The first and last rows of a framed export are all border, so no document row is read for
    // them.
    if (y < border || y >= layout.height - border) {
        Image::fillPixels(out, static_cast<std::size_t>(layout.width), doc.BackColor);
        return;
    }
    if (border != 0) {
        Image::fillPixels(out, 1, doc.BackColor);
        // The last pixel of the row starts 3 * (width - 1) bytes in.
        Image::fillPixels(out + 3 * static_cast<std::size_t>(layout.width - 1), 1, doc.BackColor);
    }
    std::memcpy(out + 3 * border,
                doc.WorkBitmap.row(sourceRow) + 3 * static_cast<std::size_t>(layout.used.Left),
                3 * static_cast<std::size_t>(layout.used.width()));
}

Image BuildExportBitmap(const Document& doc, bool backgroundBorder) {
    const ExportLayout layout = exportLayout(doc, backgroundBorder);
    Image out(layout.width, layout.height, doc.BackColor);
    const int border = layout.frame ? 1 : 0;
    // Only the used block is copied, offset by the border. The frame keeps the BackColor the image
    // was filled with.
    out.copyFrom(doc.WorkBitmap, layout.used.Left, layout.used.Top, border, border,
                 layout.used.width(), layout.used.height());
    return out;
}

}  // namespace quorix
