// What a failure reports across the editor's user-interface seam: the kind, the file, the
// system's error code and the numbers, as data; and the command-line renderer's English words
// for the same reports.

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/editor.h"
#include "base/memory_budget.h"
#include "cli/runner.h"
#include "codecs/bmp.h"
#include "support/fake_user_interface.h"
#include "support/scoped_memory_limit.h"
#include "support/temp_dir.h"

namespace quorix {
namespace {

using quorix::testing::FakeUserInterface;
using quorix::testing::ScopedMemoryLimit;
using quorix::testing::TempDir;

// One failure: what the user does, and what must be reported.
struct ReportCase {
    // Shown through SCOPED_TRACE, so a failed expectation names its case.
    const char* name;
    // Prepares the files in `dir` and runs the failing command; returns the file it concerns.
    std::function<std::string(Editor&, const TempDir&)> act;
    // The single Failure the user interface must receive for the command.
    Failure failure;
    Problem expected;  // `path` is filled in from what `act` returns
    // The renderer's message: it starts with `englishStart` (with "<path>" for the file) and
    // ends with `englishEnd`.
    std::string englishStart;
    // Empty when the whole message is englishStart. Otherwise the text between the start and the
    // end is not checked, such as the amount of the limit that is left in the over-budget case.
    std::string englishEnd;
};

// Writes a BMP of width by height pixels in one colour at dir/name, fails the test if the write
// fails, and returns the path for the case to open.
std::string writeBmp(const TempDir& dir, const char* name, int width, int height) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(writeBmpFile(path, Image(width, height, makeColor(1, 2, 3))).ok());
    return path;
}

// The memory limit with this many bytes beyond those in use.
std::int64_t limitLeaving(std::int64_t bytes) {
    // The limit is set relative to the memory in use now, so the case does not depend on how much
    // the test process already holds.
    return memoryInUse() + bytes;
}

// A Problem of the given kind and action with an empty path; the tests compare the path with what
// `act` returns.
Problem problem(ProblemKind kind, FileAction action) {
    return problemOf(kind).about(action, std::string());
}

// Both report tests call this afresh and give every case its own TempDir and Editor, so no case
// sees the files of another.
std::vector<ReportCase> reportCases() {
    // For the 1 x 2,000,000 BMP the document is widened to 256 columns, and the limit reported is
    // kMaxImageBytes.
    Problem tooLarge = problem(ProblemKind::PictureTooLarge, FileAction::None);
    tooLarge.width = 1;
    tooLarge.height = 2'000'000;
    tooLarge.documentWidth = 256;
    tooLarge.documentHeight = 2'000'000;
    tooLarge.limit = kMaxImageBytes;
    // A save and a texture read both fail with ENOENT, but they differ in FileAction: Write
    // against Open.
    Problem missing = problem(ProblemKind::SystemError, FileAction::Write);
    missing.systemError = ENOENT;
    Problem unopened = problem(ProblemKind::SystemError, FileAction::Open);
    unopened.systemError = ENOENT;
    Problem overBudget = problem(ProblemKind::OverMemoryLimit, FileAction::None);
    overBudget.bytes = 1000 * 1000 * 3;  // the picture's pixels; the limit is checked apart
    // `detail` holds the reader's own words, which the English message repeats after the path.
    Problem damaged = problem(ProblemKind::InvalidPicture, FileAction::None);
    damaged.detail = "Invalid PNG image: the data does not start with the PNG signature";

    return {
        {"a write to a folder that does not exist",
         [](Editor& editor, const TempDir& dir) {
             // A shape is drawn first so there is a picture to save, and the save reaches the
             // missing folder.
             EXPECT_TRUE(editor.renderDrag(ShapeParameters(), 10, 10, 40, 40).ok());
             // dir/missing is never created, so the write fails with ENOENT.
             const std::string path = dir.file("missing") + "/button.png";
             EXPECT_FALSE(editor.saveAs(path));
             return path;
         },
         Failure::WriteFailed, missing, "Cannot write <path>: No such file or directory", ""},
        {"a picture too large for its document",
         [](Editor& editor, const TempDir& dir) {
             // 6 MB of pixels, but the document's minimum width of 256 makes it 1.5 GB.
             const std::string path = writeBmp(dir, "tall.bmp", 1, 2'000'000);
             EXPECT_FALSE(editor.open(path));
             // An empty path: this report names no file, and its English text has no <path>.
             return std::string();
         },
         Failure::PictureTooLarge, tooLarge,
         "The picture is too large: 1 x 2000000 pixels need a document of 256 x 2000000, more "
         "than the 1024 MiB an image may have.",
         ""},
        {"a picture over the memory budget",
         [](Editor& editor, const TempDir& dir) {
             const std::string path = writeBmp(dir, "big.bmp", 1000, 1000);
             // The lowered limit lasts only until the end of the lambda, after open has been
             // refused.
             const ScopedMemoryLimit limit(limitLeaving(4 << 20));
             EXPECT_FALSE(editor.open(path));
             return path;
         },
         Failure::OverMemoryLimit, overBudget,
         "<path>: This needs 3 MiB of memory, more than is left of the ",
         " limit (QUORIX_MEMORY_LIMIT sets the limit)."},
        {"a texture file that is not there",
         [](Editor& editor, const TempDir& dir) {
             // absent.png is never written, so opening it fails with ENOENT.
             const std::string path = dir.file("absent.png");
             EXPECT_FALSE(editor.loadTexture(path).ok());
             return path;
         },
         Failure::TextureNotRead, unopened, "Cannot open <path>: No such file or directory", ""},
        {"a texture file that is not a picture",
         [](Editor& editor, const TempDir& dir) {
             const std::string path = dir.file("damaged.png");
             // Text under a .png name: the reader rejects it at the signature, giving the detail
             // expected in `damaged`.
             std::ofstream(path) << "not a picture";
             EXPECT_FALSE(editor.loadTexture(path).ok());
             return path;
         },
         Failure::TextureNotRead, damaged,
         "<path>: Invalid PNG image: the data does not start with the PNG signature", ""},
    };
}

// Replaces only the first "<path>"; each expected text holds at most one.
std::string withPath(std::string text, const std::string& path) {
    const std::string marker = "<path>";
    if (const std::size_t at = text.find(marker); at != std::string::npos)
        text.replace(at, marker.size(), path);
    return text;
}

// Checks, field by field, the report the editor hands to FakeUserInterface for each case.
TEST(FailureReport, CarriesTheKindTheFileTheErrorCodeAndTheNumbers) {
    for (const ReportCase& c : reportCases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        FakeUserInterface ui;
        Editor editor{ui};
        // Read before `act`, so the over-memory case can show that its recorded limit was below
        // the limit in force outside the scope.
        const std::int64_t limitBefore = memoryLimit();
        const std::string path = c.act(editor, dir);
        // Exactly one failure is reported per command; a second report of the same failure fails
        // here.
        ASSERT_EQ(ui.failures.size(), 1u);
        EXPECT_EQ(ui.failures[0], c.failure);
        // problems[0] is the data that goes with failures[0].
        const Problem& got = ui.problems[0];
        EXPECT_EQ(got.kind, c.expected.kind);
        EXPECT_EQ(got.action, c.expected.action);
        EXPECT_EQ(got.path, path);
        EXPECT_EQ(got.systemError, c.expected.systemError);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
        EXPECT_EQ(got.documentWidth, c.expected.documentWidth);
        EXPECT_EQ(got.documentHeight, c.expected.documentHeight);
        EXPECT_EQ(got.detail, c.expected.detail);
        EXPECT_EQ(got.bytes, c.expected.bytes);
        if (c.expected.kind == ProblemKind::OverMemoryLimit) {
            // The limit in force at the refusal, 4 MiB beyond what was in use, not today's.
            EXPECT_GT(got.limit, 4 << 20);
            EXPECT_LT(got.limit, limitBefore);
        } else {
            EXPECT_EQ(got.limit, c.expected.limit);
        }
    }
}

// The same cases run through cli::HeadlessInterface, which collects each report as English text
// for takeMessages.
TEST(FailureReport, TheRendererWordsItInEnglish) {
    for (const ReportCase& c : reportCases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        cli::HeadlessInterface ui;
        Editor editor{ui};
        const std::string path = c.act(editor, dir);
        const std::vector<std::string> messages = ui.takeMessages();
        ASSERT_EQ(messages.size(), 1u);
        const std::string& text = messages[0];
        const std::string start = withPath(c.englishStart, path);
        // The start must match exactly, with <path> replaced by the path that `act` returned.
        EXPECT_EQ(text.substr(0, start.size()), start) << text;
        // With no expected end, the message must equal the start, so nothing may follow it.
        if (c.englishEnd.empty()) {
            EXPECT_EQ(text, start);
        } else {
            // Guards the substr below against a message shorter than the expected end.
            ASSERT_GE(text.size(), c.englishEnd.size());
            EXPECT_EQ(text.substr(text.size() - c.englishEnd.size()), c.englishEnd) << text;
        }
    }
}

// The English of the file writes and readers, as the renderer has always printed it, now worded
// from the problem alone.
TEST(FailureReport, EnglishTextOfTheFileProblems) {
    // Each row builds a Problem by hand and compares englishText of it with the whole line.
    Problem refused =
        problemOf(ProblemKind::FolderRefusesCreate).about(FileAction::Write, "a/b.png");
    refused.systemError = EACCES;
    refused.folder = "a";
    // filesPlaced and filesDropped add the clause about the other files of a write of several
    // files.
    Problem placed = systemProblem(FileAction::Write, "c.png", ENOSPC);
    placed.filesPlaced = 1;
    placed.filesDropped = 2;
    // 3 << 20 shows as 3 MiB and 2 << 30 as 2 GiB. `encoding` adds "Cannot encode WebP" and the
    // hint about PNG.
    Problem webp = overMemoryLimit(3 << 20);
    webp.limit = std::int64_t{2} << 30;
    webp.encoding = "WebP";
    // A problem with no file action or path: the text starts at "Cannot encode", with no "Cannot
    // write" before it.
    Problem tall = problemOf(ProblemKind::TooLargeForFormat);
    tall.width = 20000;
    tall.height = 1;
    tall.limit = 16383;
    tall.encoding = "WebP";
    // The limit of 100 is worded as a size in bytes.
    Problem bigFile = problemOf(ProblemKind::FileTooLarge).about(FileAction::Read, "f.jpg");
    bigFile.limit = 100;
    Problem empty = problemOf(ProblemKind::EmptyImage).about(FileAction::Write, "e.bmp");
    // The last rows cover an empty path, shown as "an unnamed file", and a line break in a name,
    // shown escaped as \n.
    const struct {
        Problem problem;
        const char* text;
    } rows[] = {
        {refused,
         "Cannot write a/b.png: Permission denied: the folder a does not allow creating files; "
         "save it in another folder"},
        {placed,
         "Cannot write c.png: No space left on device; the 1 file renamed into place before it "
         "stay; the other 2 files were not written"},
        {webp.about(FileAction::Write, "w.webp"),
         "Cannot write w.webp: Cannot encode WebP: This needs 3 MiB of memory, more than is left "
         "of the 2 GiB limit (QUORIX_MEMORY_LIMIT sets the limit). A PNG of the picture needs "
         "far less."},
        {tall,
         "Cannot encode WebP: the picture is 20000 x 1 pixels, WebP allows at most 16383 on a "
         "side"},
        {bigFile, "Cannot read f.jpg: The file is larger than 100 bytes"},
        {empty, "Cannot write e.bmp: the image is empty (0 x 0 pixels)"},
        {systemProblem(FileAction::Write, "", ENOENT),
         "Cannot write an unnamed file: No such file or directory"},
        {problemOf(ProblemKind::LinkLoop).about(FileAction::Write, "l"),
         "Cannot write l: The symbolic links form a loop or a chain too long to follow"},
        {problemOf(ProblemKind::NoFreeName).about(FileAction::Write, "r.json"),
         "Cannot write the pasted picture beside r.json: every name for it is taken"},
        {systemProblem(FileAction::Write, "bad\nname.png", ENOENT),
         "Cannot write bad\\nname.png: No such file or directory"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(englishText(row.problem), row.text);
}

}  // namespace
}  // namespace quorix
