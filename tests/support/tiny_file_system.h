#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/temp_dir.h"

namespace quorix::testing {

// A tmpfs of a few kilobytes mounted on a fresh folder, for writes that run out of space.
// Mounting needs root; `mounted()` says whether it worked.
class TinyFileSystem {
  public:
    explicit TinyFileSystem(int kilobytes) {
        const std::string options = "size=" + std::to_string(kilobytes) + "k";
        mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted_)
            reason_ = std::strerror(errno);
    }
    ~TinyFileSystem() {
        if (mounted_)
            ::umount(dir_.path().c_str());
    }
    TinyFileSystem(const TinyFileSystem&) = delete;
    TinyFileSystem& operator=(const TinyFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    // Remounts the file system read-only; false when that fails.
    bool makeReadOnly() {
        return ::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    const std::string& reason() const { return reason_; }
    std::string file(const std::string& name) const { return dir_.file(name); }
    const std::string& path() const { return dir_.path(); }

  private:
    TempDir dir_;
    bool mounted_ = false;
    std::string reason_;
};

}  // namespace quorix::testing
