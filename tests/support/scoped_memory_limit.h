#pragma once

#include <cstdint>

#include "base/memory_budget.h"

namespace quorix::testing {

// Sets the process's memory limit for the life of the object, then puts the previous one back.
class ScopedMemoryLimit {
  public:
    explicit ScopedMemoryLimit(std::int64_t bytes) : old_(setMemoryLimit(bytes)) {}
    ~ScopedMemoryLimit() { setMemoryLimit(old_); }
    ScopedMemoryLimit(const ScopedMemoryLimit&) = delete;
    ScopedMemoryLimit& operator=(const ScopedMemoryLimit&) = delete;

  private:
    std::int64_t old_;
};

}  // namespace quorix::testing
