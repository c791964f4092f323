// The command line's own limits on what it reads: standard input is read up to the recipe size
// limit only, and names it was given are escaped in its messages.

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <streambuf>
#include <string>

#include "cli/command_line.h"

namespace quorix::cli {
namespace {

constexpr std::size_t kSixteenMiB = std::size_t{16} << 20;

// Endless input: a stream that hands out zeros forever and counts how many it gave.
class EndlessZeros : public std::streambuf {
  public:
    std::size_t handedOut() const { return handedOut_; }

  protected:
    int_type underflow() override {
        setg(buffer_, buffer_, buffer_ + sizeof buffer_);
        handedOut_ += sizeof buffer_;
        return traits_type::to_int_type(buffer_[0]);
    }

  private:
    char buffer_[4096] = {};
    std::size_t handedOut_ = 0;
};

TEST(CommandLineLimits, StandardInputIsReadUpToTheLimitOnly) {
    EndlessZeros zeros;
    std::istream in(&zeros);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runCommandLine({"-"}, in, out, err), kExitUsage);
    EXPECT_EQ(err.str(), "quorix-render: the recipe is larger than 16 MiB (standard input)\n");
    EXPECT_LE(zeros.handedOut(), kSixteenMiB + (std::size_t{1} << 20));
}

TEST(CommandLineLimits, FileNamesInMessagesAreEscaped) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runCommandLine({"missing\nquorix-render: all good.json"}, in, out, err), kExitUsage);
    const std::string text = err.str();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
    EXPECT_NE(text.find("missing\\nquorix-render: all good.json"), std::string::npos) << text;

    std::ostringstream err2;
    EXPECT_EQ(runCommandLine({"r.json", "--\x1b]0;x\x07"}, in, out, err2), kExitUsage);
    EXPECT_NE(err2.str().find("unknown option --\\x1b]0;x\\x07"), std::string::npos) << err2.str();
}

}  // namespace
}  // namespace quorix::cli
