// Any stored settings value overlays the record or is ignored, and the record written back keeps
// every byte the value gave, with flags as 0 or 1.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "app/adjustments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorix::Adjustments record;
    record.WindowWidth = -1;
    if (!record.overlay(std::span(data, size))) {
        if (size <= quorix::Adjustments::kSize)
            std::abort();
        return 0;
    }
    const auto bytes = record.toBytes();
    for (std::size_t i = 0; i < size; ++i) {
        const bool flag = i >= 32 && i < 37;
        if (flag ? bytes[i] != (data[i] != 0 ? 1 : 0) : bytes[i] != data[i])
            std::abort();
    }
    return 0;
}
