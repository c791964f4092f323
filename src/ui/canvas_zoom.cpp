/*
 * Moves a zoom along the ascending table kZoomSteps, finds the step stored as a permille value,
 * and picks the largest step whose shown picture fits a given room.
 */
#include "ui/canvas_zoom.h"

#include <algorithm>
#include <cstddef>

namespace quorix {

namespace {

// The index of the step `zoom` is, or of the last step below it.
std::size_t stepIndex(CanvasZoom zoom) {
    std::size_t index = 0;
    // Steps rise in permille, so the last one not above `zoom` wins; a zoom below 1/8 still gives
    // index 0.
    for (std::size_t i = 0; i < kZoomSteps.size(); ++i) {
        if (kZoomSteps[i].permille() <= zoom.permille())
            index = i;
    }
    return index;
}

}  // namespace

CanvasZoom zoomedIn(CanvasZoom zoom) {
    return kZoomSteps[std::min(stepIndex(zoom) + 1, kZoomSteps.size() - 1)];
}

CanvasZoom zoomedOut(CanvasZoom zoom) {
    const std::size_t index = stepIndex(zoom);
    // A zoom between steps, say 5 times, goes down to 4 times, the step below it; an exact step
    // goes one further.
    if (kZoomSteps[index].permille() < zoom.permille() || index == 0)
        return kZoomSteps[index];
    return kZoomSteps[index - 1];
}

std::optional<CanvasZoom> zoomOfPermille(int permille) {
    for (const CanvasZoom& step : kZoomSteps) {
        if (step.permille() == permille)
            return step;
    }
    return std::nullopt;
}

CanvasZoom zoomToFit(QSize picture, QSize room) {
    // Stays at 1/8 when no step fits.
    CanvasZoom fit = kZoomSteps.front();
    for (const CanvasZoom& step : kZoomSteps) {
        const QSize shown = step.toView(picture);
        if (shown.width() <= room.width() && shown.height() <= room.height())
            fit = step;
    }
    return fit;
}

}  // namespace quorix
