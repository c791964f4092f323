/*
 * Default behaviours for the optional UserInterface calls, each falling back on a required call or
 * choosing nothing.
 */
#include "app/user_interface.h"

namespace quorix {

std::optional<std::pair<Image, CoveragePlane>> UserInterface::clipboardPicture() {
    std::optional<Image> image = clipboardImage();
    if (!image)
        return std::nullopt;
    // An empty coverage plane marks the clipboard picture as fully opaque.
    return std::pair<Image, CoveragePlane>(std::move(*image), CoveragePlane());
}

void UserInterface::tellPictureRefused(Notice notice, const Problem&) {
    tell(notice);
}

std::optional<std::string> UserInterface::chooseRecipeFile(const std::string&, const std::string&) {
    return std::nullopt;
}

Status UserInterface::setClipboardPicture(const Image& opaque, const std::vector<std::uint8_t>&) {
    return setClipboardImage(opaque);
}

}  // namespace quorix
