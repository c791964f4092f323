#pragma once

#include <QPoint>
#include <QSize>
#include <optional>
#include <string>

#include "codecs/picture_file.h"

namespace quorix {

class SettingsStore;

// What the windows keep from one run to the next. Every value has its own key in the settings
// store, declared once with its type in window_session.cpp; a key that is missing or holds no
// usable value leaves its default here. Positions and sizes are outer bounds, frame included.
struct WindowSession {
    std::string dataFolder;
    std::string textureFolder;
    bool transparent = false;
    bool livePreview = false;
    ExportFormat saveType = ExportFormat::Bmp;  // offered first by Save As

    std::optional<int> windowLeft;
    std::optional<int> windowTop;
    std::optional<int> windowWidth;
    std::optional<int> windowHeight;
    bool maximized = false;

    std::optional<int> shapeLeft;
    std::optional<int> shapeTop;
    bool shapeVisible = true;
    std::optional<int> surfaceLeft;
    std::optional<int> surfaceTop;
    bool surfaceVisible = true;
    std::optional<int> effectsLeft;
    std::optional<int> effectsTop;
    bool effectsVisible = false;

    bool antiAlias = true;
    bool backgroundBorder = true;

    // The canvas's zoom in thousandths (1000: actual size), one of the zoom steps; the pixel
    // grid shown at high zoom.
    std::optional<int> zoomPermille;
    bool pixelGrid = false;

    // The main window's stored bounds: all four values, with a width that is not negative. Kept
    // as a position and a size, as stored values may lie where no QRect can end.
    struct Bounds {
        QPoint position;
        QSize size;
    };
    std::optional<Bounds> windowBounds() const;
    std::optional<QPoint> shapePosition() const;
    std::optional<QPoint> surfacePosition() const;
    std::optional<QPoint> effectsPosition() const;
};

// Reads the session. Settings written before the session had keys of its own kept the placement
// and two options in one 40-byte value, "Adjustments"; it is read when the main window's width
// has no key, and applies only when it holds a placement, as it always did. A store that throws
// while being read counts as empty.
WindowSession readWindowSession(SettingsStore& store);

// Writes every key of the session; making them permanent (flush) is the caller's.
void writeWindowSession(SettingsStore& store, const WindowSession& session);

}  // namespace quorix
