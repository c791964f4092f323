// Files staged in a set and renamed into place together.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "codec_test_support.h"
#include "codecs/file_io.h"

namespace quorix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::TempDir;

using test::someBytes;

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

// Sets staged on threads of their own, unflushed, and committed together on another: each set
// is all or nothing on its own, and the writes after close() are no longer staged.
TEST(FileSet, SetsCommittedTogetherEachSucceedOrFailOnTheirOwn) {
    TempDir dir;
    std::vector<std::unique_ptr<FileSet>> sets(3);
    const std::vector<std::vector<std::string>> names = {
        {"a1.bmp", "a2.bmp"}, {"b1.bmp", "b2.bmp", "b3.bmp"}, {"c1.bmp"}};
    for (std::size_t s = 0; s < sets.size(); ++s) {
        std::thread([&, s] {
            sets[s] = std::make_unique<FileSet>(FileSet::Flush::Together);
            for (const std::string& name : names[s])
                ASSERT_TRUE(writeFileAtomically(dir.file(name), someBytes(40, 7)).ok()) << name;
            sets[s]->close();
            ASSERT_TRUE(writeFileAtomically(dir.file("direct.bmp"), someBytes(5, 3)).ok());
        }).join();
    }
    EXPECT_EQ(dir.entries().count("a1.bmp"), 0u);
    EXPECT_EQ(test::readBytes(dir.file("direct.bmp")), someBytes(5, 3));
    // A folder takes the second set's second name: that set fails half-way, the others not.
    ASSERT_EQ(mkdir(dir.file("b2.bmp").c_str(), 0755), 0);
    const std::vector<Status> committed =
        FileSet::commitTogether({sets[0].get(), sets[1].get(), sets[2].get()});
    ASSERT_EQ(committed.size(), 3u);
    EXPECT_TRUE(committed[0].ok() && committed[2].ok());
    ASSERT_FALSE(committed[1].ok());
    EXPECT_EQ(committed[1].message(), "Cannot write " + dir.file("b2.bmp") + ": " +
                                          std::strerror(EISDIR) +
                                          "; the 1 file renamed into place before it stay; the "
                                          "other 1 file was not written");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"a1.bmp", "a2.bmp", "b1.bmp", "b2.bmp",
                                                    "c1.bmp", "direct.bmp"}));
    EXPECT_EQ(test::readBytes(dir.file("c1.bmp")), someBytes(40, 7));
    for (const auto& set : sets)
        EXPECT_EQ(set->size(), 0u);
}

// A set that flushes together, committed alone, flushes its files itself.
TEST(FileSet, ASetFlushedTogetherCommitsAlone) {
    TempDir dir;
    FileSet set(FileSet::Flush::Together);
    ASSERT_TRUE(writeFileAtomically(dir.file("a.png"), someBytes(30, 1)).ok());
    ASSERT_TRUE(set.commit().ok());
    EXPECT_EQ(dir.entries(), std::set<std::string>{"a.png"});
    EXPECT_EQ(test::readBytes(dir.file("a.png")), someBytes(30, 1));
}

}  // namespace
}  // namespace quorix
