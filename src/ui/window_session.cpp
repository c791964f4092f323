/*
 * Reads and writes WindowSession through a SettingsStore, one string key per field, driven by the
 * kSessionKeys table of key names and member pointers. readKey and writeKey visit each row's
 * member pointer and choose the conversion by the member's type at compile time, so a new field of
 * a handled type needs only a table row. Reading starts from defaults and takes the placement from
 * the older binary record when the new width key is absent; then every key that is present
 * overrides it. Any exception while reading gives a default session.
 */
#include "ui/window_session.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <exception>
#include <system_error>
#include <type_traits>
#include <variant>

#include "app/adjustments.h"
#include "ui/document_files.h"
#include "ui/settings_store.h"

namespace quorix {

namespace {

// Every key of the session with the field it holds; the field's type is the key's type:
// text as it is, a flag as "1" or "0", a number as decimal digits, the save type as its word.
using Field = std::variant<std::string WindowSession::*, bool WindowSession::*,
                           std::optional<int> WindowSession::*, ExportFormat WindowSession::*>;

// name is the store key as written and read; field points at the WindowSession member that holds
// its value.
struct SessionKey {
    const char* name;
    Field field;
};

// Reading and writing both walk this table in order. The MainWindow/Width row also marks a store
// that was written key by key.
const std::array kSessionKeys{
    SessionKey{"DataFolder", &WindowSession::dataFolder},
    SessionKey{"TexFolder", &WindowSession::textureFolder},
    SessionKey{"Transparent", &WindowSession::transparent},
    SessionKey{"LivePreview", &WindowSession::livePreview},
    SessionKey{"SaveType", &WindowSession::saveType},
    SessionKey{"MainWindow/Left", &WindowSession::windowLeft},
    SessionKey{"MainWindow/Top", &WindowSession::windowTop},
    SessionKey{"MainWindow/Width", &WindowSession::windowWidth},
    SessionKey{"MainWindow/Height", &WindowSession::windowHeight},
    SessionKey{"MainWindow/Maximized", &WindowSession::maximized},
    SessionKey{"ShapeWindow/Left", &WindowSession::shapeLeft},
    SessionKey{"ShapeWindow/Top", &WindowSession::shapeTop},
    SessionKey{"ShapeWindow/Visible", &WindowSession::shapeVisible},
    SessionKey{"SurfaceWindow/Left", &WindowSession::surfaceLeft},
    SessionKey{"SurfaceWindow/Top", &WindowSession::surfaceTop},
    SessionKey{"SurfaceWindow/Visible", &WindowSession::surfaceVisible},
    SessionKey{"EffectsWindow/Left", &WindowSession::effectsLeft},
    SessionKey{"EffectsWindow/Top", &WindowSession::effectsTop},
    SessionKey{"EffectsWindow/Visible", &WindowSession::effectsVisible},
    SessionKey{"Options/AntiAlias", &WindowSession::antiAlias},
    SessionKey{"Options/BackgroundBorder", &WindowSession::backgroundBorder},
    SessionKey{"View/Zoom", &WindowSession::zoomPermille},
    SessionKey{"View/PixelGrid", &WindowSession::pixelGrid},
};

// The value of the settings written before the session had keys of its own.
constexpr const char* kOldRecordName = "Adjustments";
// Its presence marks a store written with one key per value, so it must stay equal to the width
// row's name in kSessionKeys.
constexpr const char* kWidthName = "MainWindow/Width";

// from_chars takes an optional '-' and decimal digits only, so "+5", " 5" and "" fail. stop != end
// rejects trailing text such as "12x". A value beyond int, such as "99999999999", gives
// result_out_of_range and so nullopt. For example, "-40" gives -40.
std::optional<int> numberOf(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || text.empty())
        return std::nullopt;
    return value;
}

void readKey(SettingsStore& store, const SessionKey& key, WindowSession& session) {
    const std::optional<std::string> text = store.readString(key.name);
    // A missing key leaves the field as it is, which may be a value taken from the old record.
    if (!text)
        return;
    std::visit(
        [&](auto member) {
            using Value = std::remove_reference_t<decltype(session.*member)>;
            if constexpr (std::is_same_v<Value, std::string>) {
                session.*member = *text;
            } else if constexpr (std::is_same_v<Value, bool>) {
                // Only the exact texts "1" and "0" count; "true" or "2" leave the flag unchanged.
                if (*text == "1" || *text == "0")
                    session.*member = *text == "1";
            } else if constexpr (std::is_same_v<Value, std::optional<int>>) {
                if (const std::optional<int> number = numberOf(*text))
                    session.*member = number;
            } else {
                // A word that formatOfSetting does not know leaves saveType unchanged.
                if (const auto format = DocumentFiles::formatOfSetting(*text))
                    session.*member = *format;
            }
        },
        key.field);
}

void writeKey(SettingsStore& store, const SessionKey& key, const WindowSession& session) {
    std::visit(
        [&](auto member) {
            const auto& value = session.*member;
            using Value = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, std::string>) {
                store.writeString(key.name, value);
            } else if constexpr (std::is_same_v<Value, bool>) {
                store.writeString(key.name, value ? "1" : "0");
            } else if constexpr (std::is_same_v<Value, std::optional<int>>) {
                // An unset number writes no key, so whatever the store already holds under that
                // name stays there.
                if (value)
                    store.writeString(key.name, std::to_string(*value));
            } else {
                // settingOf gives the word that formatOfSetting reads back on the next run.
                store.writeString(key.name, DocumentFiles::settingOf(value));
            }
        },
        key.field);
}

// The placement and options of the old record, when it holds a placement (a width that is not
// negative). A value shorter than the record fills only its own bytes over a record that says
// "no placement"; a longer one is not a record.
void readOldRecord(SettingsStore& store, WindowSession& session) {
    const auto stored = store.readBinary(kOldRecordName);
    if (!stored)
        return;
    Adjustments record;
    // -1 marks "no placement". A stored value too short to reach the width's bytes leaves it
    // negative, and so does a value overlay rejects as too long. Either way the record is then
    // ignored.
    record.WindowWidth = -1;
    record.overlay(*stored);
    // Nothing from the record applies unless its width is 0 or more, not even the two options.
    if (record.WindowWidth < 0)
        return;
    session.windowLeft = record.WindowLeft;
    session.windowTop = record.WindowTop;
    session.windowWidth = record.WindowWidth;
    session.windowHeight = record.WindowHeight;
    session.maximized = record.Maximized;
    session.shapeLeft = record.ShapeLeft;
    session.shapeTop = record.ShapeTop;
    session.shapeVisible = record.ShapeVisible;
    session.surfaceLeft = record.SurfaceLeft;
    session.surfaceTop = record.SurfaceTop;
    session.surfaceVisible = record.SurfaceVisible;
    // The record's two option flags map onto antiAlias and backgroundBorder. The effects window,
    // zoom and the other newer fields have no counterpart in the record and keep their defaults.
    session.antiAlias = record.MAAChecked;
    session.backgroundBorder = record.BackSaveChecked;
}

}  // namespace

std::optional<WindowSession::Bounds> WindowSession::windowBounds() const {
    // A negative width means "no placement", as in the old record; the height is not checked.
    if (!windowLeft || !windowTop || !windowWidth || !windowHeight || *windowWidth < 0)
        return std::nullopt;
    // Returned as a point and a size because a QRect built from far-off values could overflow its
    // right or bottom edge.
    return Bounds{QPoint(*windowLeft, *windowTop), QSize(*windowWidth, *windowHeight)};
}

// Both coordinates must be stored; one alone gives no position.
std::optional<QPoint> WindowSession::shapePosition() const {
    if (!shapeLeft || !shapeTop)
        return std::nullopt;
    return QPoint(*shapeLeft, *shapeTop);
}

std::optional<QPoint> WindowSession::surfacePosition() const {
    if (!surfaceLeft || !surfaceTop)
        return std::nullopt;
    return QPoint(*surfaceLeft, *surfaceTop);
}

std::optional<QPoint> WindowSession::effectsPosition() const {
    if (!effectsLeft || !effectsTop)
        return std::nullopt;
    return QPoint(*effectsLeft, *effectsTop);
}

WindowSession readWindowSession(SettingsStore& store) {
    try {
        WindowSession session;
        // No settings stored yet: the defaults are the session.
        if (!store.keyExists())
            return session;
        // The record is read first, so any per-key values present after it override its fields.
        if (!store.readString(kWidthName))
            readOldRecord(store, session);
        for (const SessionKey& key : kSessionKeys)
            readKey(store, key, session);
        return session;
    } catch (const std::exception&) {
        return WindowSession();
    }
}

void writeWindowSession(SettingsStore& store, const WindowSession& session) {
    // Keys are written in table order; flushing them is left to the caller.
    for (const SessionKey& key : kSessionKeys)
        writeKey(store, key, session);
}

}  // namespace quorix
