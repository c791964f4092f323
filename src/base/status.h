#pragma once

#include <string>
#include <utility>

#include "base/problem.h"

namespace quorix {

// The outcome of an operation that can fail: success, or a failure with the Problem that says
// why and its plain English text. A status left unread is a failure gone unreported, so the
// compiler warns of one.
class [[nodiscard]] Status {
  public:
    static Status success() { return Status(); }
    // A failure explained only by `message`, kept as the problem's detail.
    static Status failure(std::string message) {
        Problem problem;
        problem.detail = message;
        return Status(std::move(message), std::move(problem));
    }
    static Status failure(Problem problem) {
        std::string message = englishText(problem);
        return Status(std::move(message), std::move(problem));
    }

    bool ok() const { return !failed_; }
    // The problem in plain English (englishText of problem()).
    const std::string& message() const { return message_; }
    // Why it failed; an Unexplained problem with an empty detail for success.
    const Problem& problem() const { return problem_; }

    // The same failure, arisen while `action` was done to `path`; success stays success.
    Status aboutFile(FileAction action, std::string path) const {
        if (!failed_)
            return *this;
        return failure(problem_.about(action, std::move(path)));
    }

  private:
    Status() = default;
    Status(std::string message, Problem problem)
        : failed_(true), message_(std::move(message)), problem_(std::move(problem)) {}

    bool failed_ = false;
    std::string message_;
    Problem problem_;
};

}  // namespace quorix
