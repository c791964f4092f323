/*
 * Reads a picture file into an OutlineMask placed at (left, top), taking its alpha plane as the
 * coverage, or full coverage when the reader leaves the alpha empty; running out of memory or
 * budget becomes a failure status.
 */
#include "outline/picture_mask.h"

#include <new>
#include <utility>

#include "base/image.h"
#include "base/memory_budget.h"
#include "codecs/picture_file.h"

namespace quorix {

Status readPictureMask(const std::string& path, int left, int top, OutlineMask& mask) {
    try {
        OutlineMask result;
        result.left = left;
        result.top = top;
        {
            Image image;
            if (Status s = readPictureFile(path, image, &result.coverage); !s.ok())
                return s;
            // The reader empties the alpha of a picture that is opaque throughout.
            if (result.coverage.width() == 0)
                result.coverage = CoveragePlane(image.width(), image.height(), 255);
        }
        // Moved in only after every step has succeeded, so any failure return or exception leaves
        // `mask` as it was.
        mask = std::move(result);
    } catch (const MemoryBudgetExceeded& e) {
        return Status::failure(overMemoryLimit(e).about(FileAction::Read, path));
    } catch (const std::bad_alloc&) {
        return Status::failure(problemOf(ProblemKind::OutOfMemory).about(FileAction::Read, path));
    }
    return Status::success();
}

}  // namespace quorix
