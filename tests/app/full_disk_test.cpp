#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/editor.h"
#include "support/fake_user_interface.h"
#include "support/tiny_file_system.h"

namespace quorix {
namespace {

using quorix::testing::FakeUserInterface;
using quorix::testing::TinyFileSystem;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Saving over a file on a disk without room for the new one reports the system's reason and
// leaves the old file exactly as it was, with no temporary file beside it.
TEST(FullDisk, SaveKeepsTheOldFile) {
    TinyFileSystem disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.reason();
    const std::string path = disk.file("button.bmp");
    std::ofstream(path, std::ios::binary) << std::string(20000, 'x');

    FakeUserInterface ui;
    Editor editor(ui);
    ShapeParameters controls;
    ASSERT_TRUE(editor.renderDrag(controls, 0, 0, 250, 250).ok());  // a 187 KiB export
    ui.saveChoices = {path};
    EXPECT_FALSE(editor.saveAs());
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_NE(ui.errors[0].find("No space left on device"), std::string::npos) << ui.errors[0];
    EXPECT_EQ(contents(path), std::string(20000, 'x'));
    EXPECT_TRUE(editor.document().Modified);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(disk.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

// The same for the transparent PNG and WebP of a noisy texture, which no encoder can squeeze
// into the room left.
TEST(FullDisk, TransparentPngAndWebpSavesKeepTheOldFile) {
    TinyFileSystem disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.reason();
    FakeUserInterface ui;
    Editor editor(ui);
    editor.setTransparent(true);
    Image noise(256, 256, 0);
    std::uint32_t state = 12345;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            state = state * 1103515245u + 12345u;
            noise.setPixel(x, y, state >> 8);
        }
    }
    editor.placeTexture(noise);
    ShapeParameters controls;
    controls.set(ShapeParameter::Opacity, 60);
    ASSERT_TRUE(editor.renderDrag(controls, 0, 0, 250, 250).ok());
    for (const char* name : {"button.png", "button.webp"}) {
        const std::string path = disk.file(name);
        std::ofstream(path, std::ios::binary) << std::string(20000, 'x');
        ui.errors.clear();
        ui.saveChoices = {path};
        EXPECT_FALSE(editor.saveAs()) << name;
        ASSERT_EQ(ui.errors.size(), 1u) << name;
        EXPECT_NE(ui.errors[0].find("No space left on device"), std::string::npos) << ui.errors[0];
        EXPECT_EQ(contents(path), std::string(20000, 'x')) << name;
        std::filesystem::remove(path);
    }
    EXPECT_TRUE(std::filesystem::is_empty(disk.path()));
}

}  // namespace
}  // namespace quorix
