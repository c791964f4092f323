// The built quorix-render against hostile input and surroundings: deep recipes, endless standard
// input, a memory limit, and a folder that refuses the new version of a file, as an unprivileged
// user.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "support/temp_dir.h"

namespace quorix {
namespace {

using testing::fileBytes;
using testing::Outcome;
using testing::shellQuoted;
using testing::TempDir;
using testing::writeText;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Runs a shell command line whose standard output and error are captured.
Outcome runShell(const std::string& command, const TempDir& capture) {
    const std::string out = capture.file("stdout.txt");
    const std::string err = capture.file("stderr.txt");
    const int raw = std::system(
        ("{ " + command + "; } >" + shellQuoted(out) + " 2>" + shellQuoted(err)).c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const std::vector<std::uint8_t> outBytes = fileBytes(out);
    const std::vector<std::uint8_t> errBytes = fileBytes(err);
    o.out.assign(outBytes.begin(), outBytes.end());
    o.err.assign(errBytes.begin(), errBytes.end());
    return o;
}

std::string render() {
    return shellQuoted(QUORIX_RENDER);
}

class RenderLimits : public ::testing::Test {
  protected:
    TempDir work;
    TempDir capture;
};

TEST_F(RenderLimits, DeepRecipesExitTwoWithOneShortLine) {
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    for (const std::string& recipe :
         {deep, "{\"steps\": [" + deep + "]}",
          "{\"steps\": [{\"op\": \"shape\", \"from\": " + deep + "}]}"}) {
        writeText(work.file("deep.json"), recipe);
        const Outcome o = runShell(render() + " " + shellQuoted(work.file("deep.json")), capture);
        EXPECT_EQ(o.status, 2) << o.err.substr(0, 300);
        EXPECT_NE(o.err.find("levels deep"), std::string::npos) << o.err.substr(0, 300);
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err.substr(0, 300);
        EXPECT_LT(o.err.size(), 300u);
    }
}

TEST_F(RenderLimits, EndlessStandardInputStopsAtTheLimit) {
    // The address space is capped so that a reader without a limit fails quickly instead of
    // filling the machine's memory; AddressSanitizer needs more address space than that.
    const std::string cap = kAddressSanitizer ? "" : "ulimit -v 1000000; ";
    const Outcome o = runShell("(" + cap + render() + " - < /dev/zero)", capture);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "quorix-render: the recipe is larger than 16 MiB (standard input)\n");
}

TEST_F(RenderLimits, TheMemoryLimitRefusesAStepAndSaysWhy) {
    writeText(work.file("r.json"), R"({"steps": [
        {"op": "shape", "from": [0, 0], "to": [99, 99]},
        {"op": "shape", "from": [0, 0], "to": [4999, 4999]}]})");
    const std::string out = work.file("out.bmp");
    const Outcome o = runShell("QUORIX_MEMORY_LIMIT=64M " + render() + " " +
                                   shellQuoted(work.file("r.json")) + " -o " + shellQuoted(out),
                               capture);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("step 1 (shape): This needs"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("64 MiB limit (QUORIX_MEMORY_LIMIT sets the limit)"), std::string::npos)
        << o.err;
    EXPECT_FALSE(std::filesystem::exists(out));

    // A setting that is not a size is reported, and the default limit applies.
    const Outcome bogus = runShell("QUORIX_MEMORY_LIMIT=lots " + render() + " " +
                                       shellQuoted(work.file("r.json")) + " -o " + shellQuoted(out),
                                   capture);
    EXPECT_EQ(bogus.status, 0) << bogus.err;
    EXPECT_EQ(bogus.err,
              "quorix-render: ignoring QUORIX_MEMORY_LIMIT=lots: it must be a size from 64M to "
              "1024G, such as 4G or 1536M; the limit stays 2 GiB\n");
    EXPECT_TRUE(std::filesystem::exists(out));
}

TEST_F(RenderLimits, AThreadCountThatIsNotOneIsReportedAndTheOutputStaysTheSame) {
    writeText(work.file("r.json"), R"({"steps": [
        {"op": "shape", "from": [0, 0], "to": [1999, 1499], "radius": 300, "opacity": 60}]})");
    const auto run = [&](const std::string& threads, const std::string& name) {
        return runShell("QUORIX_THREADS=" + threads + " " + render() + " " +
                            shellQuoted(work.file("r.json")) + " -o " +
                            shellQuoted(work.file(name)),
                        capture);
    };
    const Outcome one = run("1", "one.bmp");
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.err, "");
    const Outcome three = run("3", "three.bmp");
    EXPECT_EQ(three.status, 0) << three.err;
    EXPECT_EQ(fileBytes(work.file("three.bmp")), fileBytes(work.file("one.bmp")));

    const Outcome bogus = run("lots", "bogus.bmp");
    EXPECT_EQ(bogus.status, 0) << bogus.err;
    EXPECT_TRUE(
        bogus.err.starts_with("quorix-render: ignoring QUORIX_THREADS=lots: it must be a "
                              "whole number from 1 to 64; using "))
        << bogus.err;
    EXPECT_EQ(fileBytes(work.file("bogus.bmp")), fileBytes(work.file("one.bmp")));
}

// As an unprivileged user: a writable file in a folder that does not let that user create
// entries cannot be replaced safely, and the message says to save elsewhere. Run through setpriv
// when the tests run as root.
// A 64-byte RLE BMP that ends its pixels at once stands for a texture 270,000,000 pixels wide.
// It is within the bound on an image, but eight times wider it no longer fits an int: the
// scaled size is worked out in 64 bits and refused, naming the bound, before it is allocated.
TEST_F(RenderLimits, ATextureTooWideToScaleNamesTheSizeLimit) {
    const std::uint32_t width = 270'000'000;
    std::vector<std::uint8_t> bmp = {'B', 'M'};
    const auto put32 = [&bmp](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const auto put16 = [&bmp](std::uint16_t v) {
        bmp.push_back(static_cast<std::uint8_t>(v));
        bmp.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const std::uint32_t pixelsAt = 14 + 40 + 8;
    put32(pixelsAt + 2);  // file size
    put32(0);
    put32(pixelsAt);
    put32(40);  // info header
    put32(width);
    put32(1);  // height
    put16(1);  // planes
    put16(8);  // bits per pixel
    put32(1);  // RLE8
    put32(2);  // bytes of pixel data
    put32(2835);
    put32(2835);
    put32(2);  // colours used
    put32(0);
    for (const std::uint32_t colour : {0x00302010u, 0x00ffffffu})
        put32(colour);
    bmp.push_back(0);  // end of the picture
    bmp.push_back(1);
    writeText(work.file("wide.bmp"), std::string(bmp.begin(), bmp.end()));
    writeText(work.file("r.json"), R"({"steps": [{"op": "texture", "file": "wide.bmp"},
        {"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": "out.bmp"}]})");
    const Outcome o =
        runShell(render() + " " + shellQuoted(work.file("r.json")) + " --scale 8", capture);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "quorix-render: " + work.file("r.json") +
                         ": step 0 (texture): " + work.file("wide.bmp") +
                         ": the texture is 270000000 x 1 pixels; scaled 8 times it would be "
                         "2160000000 x 8, more than the 1024 MiB an image may have.\n");
    EXPECT_FALSE(std::filesystem::exists(work.file("out.bmp")));
}

TEST_F(RenderLimits, AFolderThatRefusesTheNewVersionIsExplained) {
    std::string prefix;
    if (geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "setpriv is not installed; cannot run as an unprivileged user";
        prefix = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    }
    ASSERT_EQ(chmod(work.path().c_str(), 0755), 0);
    const std::string folder = work.file("locked");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string target = folder + "/out.bmp";
    writeText(target, "old picture");
    ASSERT_EQ(chmod(target.c_str(), 0666), 0);
    writeText(work.file("r.json"), R"({"steps": [{"op": "shape", "from": [0, 0], "to": [9, 9]}]})");
    ASSERT_EQ(chmod(work.file("r.json").c_str(), 0644), 0);
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    }

    const Outcome o = runShell(
        prefix + render() + " " + shellQuoted(work.file("r.json")) + " -o " + shellQuoted(target),
        capture);
    if (o.status == 126 || o.status == 127)
        GTEST_SKIP() << "cannot run the renderer as an unprivileged user here: " << o.err;
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "quorix-render: -o: Cannot write " + target +
                         ": Permission denied: the folder " + folder +
                         " does not allow replacing the file safely; save it in another folder\n");
    const std::vector<std::uint8_t> kept = fileBytes(target);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old picture");
    EXPECT_EQ(testing::listFolder(folder), std::vector<std::string>{"out.bmp"});
}

}  // namespace
}  // namespace quorix
