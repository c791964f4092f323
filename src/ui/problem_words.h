#pragma once

#include <QCoreApplication>
#include <QString>
#include <cstdint>

#include "base/problem.h"

namespace quorix {

// The windows' words for why something failed, in the language in use. File names are escaped
// as shownName does; a reader's or library's technical detail is shown as it came, in English.
class ProblemWords {
    Q_DECLARE_TR_FUNCTIONS(ProblemWords)

  public:
    // The whole message for `problem`, one or more sentences; empty for an Unexplained problem
    // without a detail.
    static QString text(const Problem& problem);
    // The system's error code `error` (an errno value) in words.
    static QString systemError(int error);
    // An amount of memory in bytes, MiB or GiB.
    static QString memorySize(std::int64_t bytes);

  private:
    static QString reason(const Problem& problem);
};

}  // namespace quorix
