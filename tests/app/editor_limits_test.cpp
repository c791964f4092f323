// The editor at the limits: a picture that the size rule's margin takes over the image bound,
// and a picture beyond what is left of the process's memory budget.

#include <gtest/gtest.h>

#include "app/editor.h"
#include "base/memory_budget.h"
#include "codecs/bmp.h"
#include "support/fake_user_interface.h"
#include "support/image_compare.h"
#include "support/scoped_memory_limit.h"
#include "support/temp_dir.h"

namespace quorix {
namespace {

using quorix::testing::FakeUserInterface;
using quorix::testing::sameImage;
using quorix::testing::ScopedMemoryLimit;
using quorix::testing::TempDir;

struct OpenRow {
    const char* name;
    int width;
    int height;
    std::int64_t limit;   // bytes beyond those in use; 0 for the default limit
    std::string message;  // the start of the one error shown
};

TEST(EditorLimits, APictureThatCannotBeOpenedSaysWhyAndChangesNothing) {
    const std::vector<OpenRow> rows = {
        // 6 MB of pixels, but the document's minimum width of 256 makes it 1.5 GB.
        {"the size rule's margin", 1, 2'000'000, 0,
         "The picture is too large: 1 x 2000000 pixels need a document of 256 x 2000000, more "
         "than the 1024 MiB an image may have."},
        {"the memory budget", 1000, 1000, 4 << 20, "This needs 3 MiB of memory, more than is left"},
    };
    for (const OpenRow& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string path = dir.file("big.bmp");
        ASSERT_TRUE(writeBmpFile(path, Image(row.width, row.height, makeColor(1, 2, 3))).ok());
        FakeUserInterface ui;
        Editor editor{ui};
        const Image before = editor.document().WorkBitmap;
        {
            const ScopedMemoryLimit limit(row.limit == 0 ? memoryLimit()
                                                         : memoryInUse() + row.limit);
            ui.openChoices = {path};
            editor.open();
        }
        ASSERT_EQ(ui.errors.size(), 1u);
        EXPECT_TRUE(ui.errors[0].find(row.message) != std::string::npos) << ui.errors[0];
        EXPECT_TRUE(sameImage(before, editor.document().WorkBitmap));
        EXPECT_EQ(editor.document().UsedRect, kEmptyUsedRect);
        EXPECT_EQ(editor.document().DisplayName, "New.bmp");
    }
}

}  // namespace
}  // namespace quorix
