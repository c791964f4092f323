#include "texture/texture_store.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <utility>
#include <vector>

#include "base/memory_budget.h"
#include "base/worker_pool.h"
#include "codecs/bmp.h"
#include "codecs/jpeg.h"
#include "codecs/picture_file.h"
#include "render/hsl.h"

namespace quorix {

bool hasJpegExtension(const std::string& fileName) {
    const auto slash = fileName.find_last_of('/');
    const std::string last = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const auto dot = last.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = last.substr(dot);
    for (char& c : extension) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return extension == ".JPG";
}

Status TextureStore::LoadTexture(const std::string& fileName) {
    Image loaded;
    const Status status = readPictureFile(fileName, loaded, nullptr);
    if (!status.ok())
        return status;
    if (loaded.empty())
        return Status::failure(problemOf(ProblemKind::TextureEmpty));
    try {
        placeTexture(std::move(loaded));
    } catch (const MemoryBudgetExceeded& e) {
        return Status::failure(overMemoryLimit(e));
    } catch (const std::bad_alloc&) {
        return Status::failure(problemOf(ProblemKind::TextureOutOfMemory));
    }
    return Status::success();
}

void TextureStore::placeTexture(Image image) {
    Image colored(image);  // the only allocation; nothing has changed if it fails
    texBitmap_ = std::move(image);
    texColored_ = std::move(colored);
    texWidth_ = texBitmap_.width();
    texHeight_ = texBitmap_.height();
    mean_ = ComputeTexAverage(texBitmap_);
    settings_.UseTexture = true;
    // A new texture counts as colourised to its own mean colour.
    if (settings_.ColorizeTexture)
        settings_.SurfaceColor = mean_.color;
}

TextureMean ComputeTexAverage(const Image& texture) {
    const int width = texture.width();
    const int height = texture.height();
    std::uint64_t red = 0;
    std::uint64_t green = 0;
    std::uint64_t blue = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = texture.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            blue += p[0];
            green += p[1];
            red += p[2];
        }
    }
    const std::uint64_t count =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    const auto meanRed = static_cast<std::int32_t>(red / count);
    const auto meanGreen = static_cast<std::int32_t>(green / count);
    const auto meanBlue = static_cast<std::int32_t>(blue / count);
    const Hsl hsl = RGBToHSL(meanRed, meanGreen, meanBlue);
    TextureMean mean;
    mean.color = makeColor(meanRed, meanGreen, meanBlue);
    mean.hue = hsl.hue;
    mean.saturation = hsl.saturation;
    mean.lightness = hsl.lightness;
    return mean;
}

namespace {

// Gain of one channel, 2400 meaning x1, mapping the reference channel onto the target. A
// reference of 0 or below (black or nearly black targets on a grey texture) counts as 1: the gain
// then follows on continuously from a reference of 1, is 0 for a black target channel, and the
// channel is capped at 255 afterwards.
std::int32_t channelGain(std::int32_t target, std::int32_t reference) {
    return target * 2400 / std::max(reference, 1);
}

std::uint8_t toByte(std::int32_t v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// Recoloured texels by their full 24-bit colour, so no colour ever stands for another: an
// open-addressing table with linear probing that starts small and doubles while at most half
// full, up to kMaxBits; once it can grow no further (or the memory for growing is refused) the
// colours not yet remembered are worked out each time they occur. Each slot holds the colour with
// a mark in its low half and the recoloured blue, green, red in its high half. A small
// direct-mapped table of recent colours sits in front, within the first-level cache.
class ColourMemo {
  public:
    static constexpr unsigned kMaxBits = 21;  // 2^21 slots: 16 MiB, a million colours

    // Room for `texels` colours up to 2^15 at first.
    explicit ColourMemo(std::int64_t texels)
        : bits_(firstBits(texels)), slots_(std::size_t{1} << bits_), recent_(kRecentSlots) {}

    // Blue, green, red of `colour` when remembered.
    bool lookUp(std::uint32_t colour, std::uint8_t bgr[3]) {
        const std::uint32_t key = colour | kUsed;
        std::uint64_t& near = recent_[recentIndex(colour)];
        if (static_cast<std::uint32_t>(near) == key) {
            read(near, bgr);
            return true;
        }
        const std::uint64_t slot = slots_[find(colour)];
        if (static_cast<std::uint32_t>(slot) != key)
            return false;
        near = slot;
        read(slot, bgr);
        return true;
    }

    // Remembers `colour` as recoloured to `bgr`, when there is room.
    void store(std::uint32_t colour, const std::uint8_t bgr[3]) {
        const std::size_t i = find(colour);
        if (slots_[i] != 0)
            return;  // full, and this colour's probe sequence is taken
        const std::uint64_t value = bgr[0] | static_cast<std::uint32_t>(bgr[1]) << 8 |
                                    static_cast<std::uint32_t>(bgr[2]) << 16;
        slots_[i] = value << 32 | (colour | kUsed);
        recent_[recentIndex(colour)] = slots_[i];
        ++count_;
        if (full_ || 2 * count_ <= slots_.size())
            return;
        if (bits_ == kMaxBits) {
            full_ = true;
            return;
        }
        try {
            grow();
        } catch (const std::bad_alloc&) {
            full_ = true;
        }
    }

  private:
    static constexpr std::uint32_t kUsed = 1u << 24;
    static constexpr unsigned kRecentBits = 11;
    static constexpr std::size_t kRecentSlots = std::size_t{1} << kRecentBits;
    // How far a full memo looks for a colour before it works the colour out instead.
    static constexpr unsigned kMaxProbes = 64;

    static unsigned firstBits(std::int64_t texels) {
        unsigned bits = 4;
        while (bits < 16 && (std::int64_t{1} << bits) < 2 * texels)
            ++bits;
        return bits;
    }
    static void read(std::uint64_t slot, std::uint8_t bgr[3]) {
        bgr[0] = static_cast<std::uint8_t>(slot >> 32);
        bgr[1] = static_cast<std::uint8_t>(slot >> 40);
        bgr[2] = static_cast<std::uint8_t>(slot >> 48);
    }
    static std::size_t recentIndex(std::uint32_t colour) {
        return (colour * 2246822519u) >> (32 - kRecentBits);
    }
    std::size_t index(std::uint32_t colour) const { return (colour * 2654435761u) >> (32 - bits_); }

    // The slot that holds `colour`, else the empty slot where it belongs, else (when the memo is
    // full) some other colour's slot.
    std::size_t find(std::uint32_t colour) const {
        const std::uint32_t key = colour | kUsed;
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = index(colour);
        for (unsigned probes = 0;; ++probes) {
            const auto k = static_cast<std::uint32_t>(slots_[i]);
            if (k == 0 || k == key || (full_ && probes == kMaxProbes))
                return i;
            i = (i + 1) & mask;
        }
    }

    void grow() {
        std::vector<std::uint64_t> slots(slots_.size() * 2);
        ++bits_;
        const std::size_t mask = slots.size() - 1;
        for (const std::uint64_t slot : slots_) {
            if (slot == 0)
                continue;
            std::size_t i = index(static_cast<std::uint32_t>(slot) & 0xffffffu);
            while (slots[i] != 0)
                i = (i + 1) & mask;
            slots[i] = slot;
        }
        slots_.swap(slots);
    }

    unsigned bits_;
    std::vector<std::uint64_t> slots_;   // value << 32 | colour | kUsed; 0 while empty
    std::vector<std::uint64_t> recent_;  // copies of slots
    std::size_t count_ = 0;
    bool full_ = false;
};

// In front of the memo for large textures: the recoloured texels by blue-green pair and then red,
// a block of 256 entries for each pair met (while blocks remain), so that a colour is found by
// two direct reads where the memo hashes and probes. An entry is 0 until its colour is
// recoloured, then kKnown with the recoloured blue, green, red in its low bytes. A colour whose
// pair has no block when none remain goes to the memo.
class ColourBlocks {
  public:
    static constexpr std::uint32_t kKnown = 1u << 24;

    // Room for `maxBlocks` blocks, all had now from the memory budget; 0, or room the budget
    // refuses: no blocks, every colour goes to the memo.
    explicit ColourBlocks(std::size_t maxBlocks) : maxBlocks_(maxBlocks) {
        if (maxBlocks_ == 0)
            return;
        try {
            blockOf_.assign(std::size_t{1} << 16, 0);
            entries_.reserve(maxBlocks_ * 256);
        } catch (const std::bad_alloc&) {
            blockOf_ = {};
            entries_ = {};
            maxBlocks_ = 0;
        }
    }

    // The entry of `colour` (blue, green, red from the low byte up), or nullptr.
    std::uint32_t* entry(std::uint32_t colour) {
        if (blockOf_.empty())
            return nullptr;
        std::uint32_t& block = blockOf_[colour & 0xffffu];
        if (block == 0) {
            if (entries_.size() == maxBlocks_ * 256)
                return nullptr;
            entries_.resize(entries_.size() + 256);  // within the room had at the start
            block = static_cast<std::uint32_t>(entries_.size() / 256);
        }
        return &entries_[(std::size_t{block} - 1) * 256 + (colour >> 16)];
    }

  private:
    std::size_t maxBlocks_;
    // By blue-green pair: block number + 1, 0 for none.
    std::vector<std::uint32_t, BudgetAllocator<std::uint32_t>> blockOf_;
    // 256 per block, by red.
    std::vector<std::uint32_t, BudgetAllocator<std::uint32_t>> entries_;
};

// A texel whose colour is not in the blocks yet: entry `e` of the blocks when it has one, else
// the memo, recoloured where neither knows it. Kept out of the texel loop, so that the loop's
// few values stay in registers.
template <class Recolour>
[[gnu::noinline]] void recolourMissing(const Recolour& recolour, ColourMemo& memo, std::uint32_t* e,
                                       std::uint32_t colour, const std::uint8_t* src,
                                       std::uint8_t* dst) {
    if (e != nullptr) {
        recolour(src, dst);
        *e = ColourBlocks::kKnown | dst[0] | static_cast<std::uint32_t>(dst[1]) << 8 |
             static_cast<std::uint32_t>(dst[2]) << 16;
        return;
    }
    if (!memo.lookUp(colour, dst)) {
        recolour(src, dst);
        memo.store(colour, dst);
    }
}

// The blocks all bands together may hold: 8 MiB. Below kBlockTexels texels a band goes without
// (clearing the pairs' index would cost more than it saves).
constexpr std::size_t kMaxColourBlocks = 8192;
constexpr std::int64_t kBlockTexels = std::int64_t{1} << 16;

}  // namespace

void ColorizeTex(const Image& texture, const TextureMean& mean, ColorWord color, Image& out) {
    const std::int32_t cR = redOf(color);
    const std::int32_t cG = greenOf(color);
    const std::int32_t cB = blueOf(color);
    const Hsl target = RGBToHSL(cR, cG, cB);

    const std::int32_t dH = target.hue - mean.hue;
    std::int32_t dS = target.saturation - mean.saturation;
    const std::int32_t dL = target.lightness - mean.lightness;
    const std::int32_t half = mean.saturation / 2;

    std::int32_t gR = 2400;
    std::int32_t gG = 2400;
    std::int32_t gB = 2400;
    if (dS >= half) {
        // The saturation shift is limited; the rest of the change goes into channel gains.
        dS = half;
        const Rgb reference = HSLToRGB(target.hue, mean.saturation + half, target.lightness);
        gR = channelGain(cR, reference.red);
        gG = channelGain(cG, reference.green);
        gB = channelGain(cB, reference.blue);
    }

    auto recolour = [&](const std::uint8_t* src, std::uint8_t* dst) {
        const Hsl p = RGBToHSL(src[2], src[1], src[0]);
        const std::int32_t h = (p.hue + dH + 2400) % 2400;
        const std::int32_t s = std::clamp(p.saturation + dS, 0, 2400);
        const std::int32_t l = std::clamp(p.lightness + dL, 0, 2400);
        const Rgb c = HSLToRGB(h, s, l);
        // The remainder above can be -1 or -2 for a hue of -1; those land in the first sector,
        // where a channel can come out at -1: stores are kept within 0..255.
        dst[0] = toByte(c.blue * gB / 2400);
        dst[1] = toByte(c.green * gG / 2400);
        dst[2] = toByte(c.red * gR / 2400);
    };

    // The new colour depends on the texel's colour alone, so each colour is worked out once and
    // remembered; textures repeat their colours a great deal. Bands of rows each have their own
    // memo, all had before any pixel is written.
    const int width = texture.width();
    const int height = texture.height();
    // Recolouring a texel costs about as much as copying a few dozen bytes.
    const std::int64_t work = std::int64_t{width} * height * 3 * 32;
    const int bands = bandCount(0, height, work);
    const std::int64_t bandTexels = std::int64_t{width} * height / bands;
    const std::size_t bandBlocks =
        bandTexels >= kBlockTexels ? kMaxColourBlocks / static_cast<std::size_t>(bands) : 0;
    std::vector<ColourMemo> memos;
    std::vector<ColourBlocks> blocks;
    memos.reserve(static_cast<std::size_t>(bands));
    blocks.reserve(static_cast<std::size_t>(bands));
    for (int i = 0; i < bands; ++i) {
        memos.emplace_back(bandTexels);
        blocks.emplace_back(bandBlocks);
    }
    std::atomic<std::size_t> nextMemo{0};
    forEachBand(
        0, height, work,
        [&](int begin, int end) {
            const std::size_t band = nextMemo.fetch_add(1);
            ColourMemo& memo = memos[band];
            ColourBlocks& known = blocks[band];
            for (int y = begin; y < end; ++y) {
                const std::uint8_t* src = texture.row(y);
                std::uint8_t* dst = out.row(y);
                for (int x = 0; x < width; ++x, src += 3, dst += 3) {
                    const std::uint32_t colour = src[0] | static_cast<std::uint32_t>(src[1]) << 8 |
                                                 static_cast<std::uint32_t>(src[2]) << 16;
                    std::uint32_t* e = known.entry(colour);
                    if (e != nullptr && *e != 0) {
                        dst[0] = static_cast<std::uint8_t>(*e);
                        dst[1] = static_cast<std::uint8_t>(*e >> 8);
                        dst[2] = static_cast<std::uint8_t>(*e >> 16);
                    } else {
                        recolourMissing(recolour, memo, e, colour, src, dst);
                    }
                }
            }
        },
        bands);
}

void TextureStore::SetColorizeTexture(bool on) {
    // Colourising needs a texture in use; the surface window disables the switch without one.
    if (on && !settings_.UseTexture)
        return;
    if (on) {
        settings_.ColorizeTexture = true;
        settings_.SurfaceColor = mean_.color;
        return;
    }
    // The copy is had first, so that running out of memory changes nothing.
    Image plain(texBitmap_);
    settings_.ColorizeTexture = false;
    texColored_ = std::move(plain);
}

void TextureStore::SetSurfaceColor(ColorWord color) {
    if (settings_.ColorizeTexture) {
        // Recoloured first: running out of memory there leaves colour and texture as they were.
        ColorizeTex(texBitmap_, mean_, color, texColored_);
        settings_.SurfaceColor = color;
    } else {
        settings_.SurfaceColor = color;
        settings_.UseTexture = false;
        settings_.ColorizeTexture = false;
    }
}

}  // namespace quorix
