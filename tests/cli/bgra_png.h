#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorix::testing {

// A picture as blue, green, red and alpha bytes, row after row.
struct BgraPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;

    const std::uint8_t* at(int x, int y) const {
        return bytes.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

// Decodes any PNG with libpng's own reader (not the program's), as blue, green, red, alpha; a
// picture without alpha reads as opaque.
inline BgraPicture readBgraPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    BgraPicture picture;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        ADD_FAILURE() << path << ": " << png.message;
        return picture;
    }
    png.format = PNG_FORMAT_BGRA;
    picture.width = static_cast<int>(png.width);
    picture.height = static_cast<int>(png.height);
    picture.bytes.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, picture.bytes.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << png.message;
        return {};
    }
    return picture;
}

}  // namespace quorix::testing
