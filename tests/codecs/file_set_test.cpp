// Files staged in a set and renamed into place together.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "codec_test_support.h"
#include "codecs/file_io.h"

namespace quorix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::TempDir;

Bytes someBytes(std::size_t size, unsigned seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + seed);
    return bytes;
}

// Until the commit every target stays as it was, with one temporary file beside it per target;
// the commit puts every file in place and leaves nothing else.
TEST(FileSet, CommitPutsEveryFileInPlaceAndNothingBefore) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    test::writeBytes(dir.file("old.png"), someBytes(10, 1));
    FileSet set;
    ASSERT_TRUE(writeFileAtomically(dir.file("old.png"), someBytes(300, 2)).ok());
    ASSERT_TRUE(writeFileAtomically(dir.file("new.bmp"), someBytes(200, 3)).ok());
    ASSERT_TRUE(writeNewFileAtomically(dir.file("sub/fresh.json"), someBytes(20, 4)).ok());
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(test::readBytes(dir.file("old.png")), someBytes(10, 1));
    EXPECT_EQ(dir.entries().size(), 4u);  // sub, old.png and two temporary files
    EXPECT_EQ(dir.entries().count("new.bmp"), 0u);
    EXPECT_EQ(dir.entries("sub").size(), 1u);
    EXPECT_EQ(dir.entries("sub").count("fresh.json"), 0u);

    const Status committed = set.commit();
    ASSERT_TRUE(committed.ok()) << committed.message();
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"new.bmp", "old.png", "sub"}));
    EXPECT_EQ(dir.entries("sub"), std::set<std::string>{"fresh.json"});
    EXPECT_EQ(test::readBytes(dir.file("old.png")), someBytes(300, 2));
    EXPECT_EQ(test::readBytes(dir.file("new.bmp")), someBytes(200, 3));
    EXPECT_EQ(test::readBytes(dir.file("sub/fresh.json")), someBytes(20, 4));
    EXPECT_EQ(set.size(), 0u);

    // After the commit, writes go straight to their files again.
    ASSERT_TRUE(writeFileAtomically(dir.file("after.bmp"), someBytes(5, 5)).ok());
    EXPECT_EQ(test::readBytes(dir.file("after.bmp")), someBytes(5, 5));
}

TEST(FileSet, ASetClosedWithoutCommitLeavesEveryFileAsItWas) {
    TempDir dir;
    test::writeBytes(dir.file("old.png"), someBytes(10, 1));
    {
        FileSet set;
        ASSERT_TRUE(writeFileAtomically(dir.file("old.png"), someBytes(300, 2)).ok());
        ASSERT_TRUE(writeFileAtomically(dir.file("new.bmp"), someBytes(200, 3)).ok());
        // A write that fails is reported as ever; the set keeps the others until it closes.
        EXPECT_FALSE(writeFileAtomically(dir.file("missing/x.bmp"), someBytes(5, 5)).ok());
        EXPECT_EQ(set.size(), 2u);
    }
    EXPECT_EQ(dir.entries(), std::set<std::string>{"old.png"});
    EXPECT_EQ(test::readBytes(dir.file("old.png")), someBytes(10, 1));
    // The set is closed: writes are no longer staged.
    ASSERT_TRUE(writeFileAtomically(dir.file("after.bmp"), someBytes(5, 5)).ok());
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"after.bmp", "old.png"}));
}

// A second write to a target, under any spelling or through a link, replaces the first one's
// temporary file; reads of the target find the staged bytes.
TEST(FileSet, AnotherWriteToATargetReplacesItsStagedFile) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink("sub/b.png", dir.file("link.png").c_str()), 0);
    FileSet set;
    EXPECT_EQ(FileSet::stagedFileFor(dir.file("sub/b.png")), dir.file("sub/b.png"));
    ASSERT_TRUE(writeFileAtomically(dir.file("sub/b.png"), someBytes(100, 1)).ok());
    ASSERT_TRUE(writeFileAtomically(dir.file("sub/../sub/./b.png"), someBytes(200, 2)).ok());
    ASSERT_TRUE(writeFileAtomically(dir.file("link.png"), someBytes(300, 3)).ok());
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(dir.entries("sub").size(), 1u);
    const std::string staged = FileSet::stagedFileFor(dir.file("sub/b.png"));
    EXPECT_NE(staged, dir.file("sub/b.png"));
    EXPECT_TRUE(staged.ends_with(".png")) << staged;  // readable as the format of its target
    EXPECT_EQ(FileSet::stagedFileFor(dir.file("link.png")), staged);
    EXPECT_EQ(test::readBytes(staged), someBytes(300, 3));
    EXPECT_EQ(FileSet::stagedFileFor(dir.file("sub/other.png")), dir.file("sub/other.png"));

    ASSERT_TRUE(set.commit().ok());
    EXPECT_EQ(dir.entries("sub"), std::set<std::string>{"b.png"});
    EXPECT_EQ(test::readBytes(dir.file("sub/b.png")), someBytes(300, 3));
    EXPECT_EQ(FileSet::stagedFileFor(dir.file("sub/b.png")), dir.file("sub/b.png"));
}

// A rename that fails half-way through the commit cannot take back the renames before it: they
// stay, the message counts them, and the files after it are removed unwritten.
TEST(FileSet, ARenameFailingHalfWayIsReported) {
    TempDir dir;
    test::writeBytes(dir.file("c.bmp"), someBytes(10, 1));
    FileSet set;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
        ASSERT_TRUE(writeFileAtomically(dir.file(name), someBytes(50, 2)).ok()) << name;
    // A folder takes the second file's name before the commit: its rename fails.
    ASSERT_EQ(mkdir(dir.file("b.bmp").c_str(), 0755), 0);
    const Status committed = set.commit();
    ASSERT_FALSE(committed.ok());
    EXPECT_EQ(committed.message(), "Cannot write " + dir.file("b.bmp") + ": " +
                                       std::strerror(EISDIR) +
                                       "; the 1 file renamed into place before it stay; the "
                                       "other 2 files were not written");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
    EXPECT_EQ(test::readBytes(dir.file("a.bmp")), someBytes(50, 2));
    EXPECT_EQ(test::readBytes(dir.file("c.bmp")), someBytes(10, 1));
}

}  // namespace
}  // namespace quorix
