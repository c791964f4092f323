#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/status.h"

namespace quorix {

// The per-user store of the persisted settings: one key holding named string and binary
// values. Nothing read from it may be trusted: a value of another type reads as missing.
class SettingsStore {
  public:
    virtual ~SettingsStore() = default;

    // True when the key exists (even without values).
    virtual bool keyExists() = 0;
    // The string value, or nullopt when it is missing or not a string.
    virtual std::optional<std::string> readString(const std::string& name) = 0;
    // The binary value with all its bytes, or nullopt when it is missing or not binary.
    virtual std::optional<std::vector<std::uint8_t>> readBinary(const std::string& name) = 0;
    // Writes create the key when it is missing; they take effect at the latest with flush().
    virtual void writeString(const std::string& name, const std::string& value) = 0;
    virtual void writeBinary(const std::string& name, std::span<const std::uint8_t> value) = 0;
    // Makes the written values permanent; fails with a message for the user when the store
    // cannot be written.
    virtual Status flush() = 0;
};

}  // namespace quorix
