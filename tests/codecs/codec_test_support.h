#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/image.h"

namespace quorix::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorix-codecs-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
            if (entry.is_directory(ignored))
                chmod(entry.path().c_str(), 0700);
        }
        chmod(path_.c_str(), 0700);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Everything in the folder and its subfolders, as paths relative to it.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
            names.insert(entry.path().lexically_relative(path_).string());
        }
        return names;
    }

  private:
    std::string path_;
};

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write fixture " + path);
}

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string colorText(ColorWord c) {
    std::ostringstream text;
    text << "(r " << redOf(c) << ", g " << greenOf(c) << ", b " << blueOf(c) << ")";
    return text.str();
}

// Equal sizes and pixels; a failure names the first differing pixel.
inline ::testing::AssertionResult sameImage(const Image& expected, const Image& actual) {
    if (expected.width() != actual.width() || expected.height() != actual.height()) {
        return ::testing::AssertionFailure()
               << "size " << actual.width() << " x " << actual.height() << ", expected "
               << expected.width() << " x " << expected.height();
    }
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (expected.pixel(x, y) != actual.pixel(x, y)) {
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << colorText(actual.pixel(x, y))
                       << ", expected " << colorText(expected.pixel(x, y));
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// An image whose pixels all differ from their neighbours, from a simple seeded formula.
inline Image patternImage(int width, int height, unsigned seed = 1) {
    Image image(width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned v =
                (static_cast<unsigned>(x) * 73u + static_cast<unsigned>(y) * 151u + seed * 29u) *
                2654435761u;
            image.setPixel(x, y, v >> 8);
        }
    }
    return image;
}

// What a failed decode must leave in its out-parameter: the caller's image, untouched.
inline Image sentinelImage() {
    return Image(2, 1, makeColor(12, 34, 56));
}

}  // namespace quorix::test
