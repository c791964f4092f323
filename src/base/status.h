#pragma once

#include <string>
#include <utility>

namespace quorix {

// The outcome of an operation that can fail: success, or a failure with a message for the user.
// A status left unread is a failure gone unreported, so the compiler warns of one.
class [[nodiscard]] Status {
  public:
    static Status success() { return Status(); }
    static Status failure(std::string message) { return Status(std::move(message)); }

    bool ok() const { return !failed_; }
    const std::string& message() const { return message_; }

  private:
    Status() = default;
    explicit Status(std::string message) : failed_(true), message_(std::move(message)) {}

    bool failed_ = false;
    std::string message_;
};

}  // namespace quorix
