#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/image.h"
#include "cli/command_line.h"
#include "codecs/bmp.h"
#include "document/document.h"
#include "document/export.h"
#include "render/rasteriser.h"
#include "render/render_settings.h"
#include "render/undo_history.h"

namespace quorix::testing {

// The core driven directly, as the window drives it for a new document and a row of drags,
// without any of the command-line code: the reference that recipes are compared with.
class CoreReplay {
  public:
    explicit CoreReplay(ColorWord background = makeColor(128, 128, 128)) {
        NewPicture(document, background);
    }

    // The controls of the shape and surface windows, in a short notation for the tests.
    struct Controls {
        int depth = 6;
        int cornerRadius = 0;
        int contrast = 45;
        int gloss = 0;
        int opacity = 100;
        bool antiAlias = true;
    };

    struct Shape {
        int x1, y1, x2, y2;
        Controls controls{};
        bool innerArea = true;
        bool outerArea = false;
        Relief relief = Relief::Raised;
        bool arced = true;
    };

    static ShapeParameters parametersOf(const Shape& s) {
        ShapeParameters p;
        p.set(ShapeParameter::Depth, s.controls.depth);
        p.set(ShapeParameter::Radius, s.controls.cornerRadius);
        p.set(ShapeParameter::Contrast, s.controls.contrast);
        p.set(ShapeParameter::Gloss, s.controls.gloss);
        p.set(ShapeParameter::Opacity, s.controls.opacity);
        p.set(ShapeParameter::AntiAlias, s.controls.antiAlias ? 1 : 0);
        p.setArea(s.innerArea, s.outerArea);
        p.setRelief(s.relief);
        p.setProfile(s.arced ? Profile::Arched : Profile::Bevel);
        return p;
    }

    Status shape(const Shape& s, const Image* texture = nullptr) {
        captureRenderSettings(settings, parametersOf(s));
        return RenderShape(document, history, settings, texture, s.x1, s.y1, s.x2, s.y2);
    }

    void undo() { history.PopUndo(document); }
    void redo() { history.Redo(document); }

    Image exported(bool border) const { return BuildExportBitmap(document, border); }
    std::vector<std::uint8_t> bmp(bool border) const { return encodeBmp(exported(border)); }

    Document document;
    UndoHistory history;
    RenderSettings settings;
};

inline std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline Image readBmp(const std::string& path) {
    Image image;
    const Status s = readBmpFile(path, image);
    EXPECT_TRUE(s.ok()) << path << ": " << s.message();
    return image;
}

// Decodes a PNG file with libpng's own reader, independent of the program's writer. Fails the
// test unless the file is 8-bit RGB without alpha.
inline Image readPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        ADD_FAILURE() << path << ": " << png.message;
        return {};
    }
    EXPECT_EQ(png.format, static_cast<png_uint_32>(PNG_FORMAT_RGB)) << path;
    png.format = PNG_FORMAT_BGR;  // the byte order of Image
    Image image(static_cast<int>(png.width), static_cast<int>(png.height), 0);
    if (!png_image_finish_read(&png, nullptr, image.data(),
                               static_cast<png_int_32>(image.rowBytes()), nullptr)) {
        ADD_FAILURE() << path << ": " << png.message;
        return {};
    }
    return image;
}

// The files and folders inside `folder`, recursively, as sorted relative paths.
inline std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built quorix-render in `workingFolder` with `args`, standard input from `stdinFile`
// (or /dev/null), and its output captured in `captureFolder`, which must lie outside the
// folders a test inspects.
inline Outcome runRender(const std::vector<std::string>& args, const std::string& workingFolder,
                         const std::string& captureFolder, const std::string& stdinFile = "") {
    std::string command = "cd " + shellQuoted(workingFolder) + " && " + shellQuoted(QUORIX_RENDER);
    for (const std::string& a : args)
        command += " " + shellQuoted(a);
    const std::string outFile = captureFolder + "/stdout.txt";
    const std::string errFile = captureFolder + "/stderr.txt";
    command += " <" + shellQuoted(stdinFile.empty() ? "/dev/null" : stdinFile) + " >" +
               shellQuoted(outFile) + " 2>" + shellQuoted(errFile);
    const int raw = std::system(command.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const std::vector<std::uint8_t> out = fileBytes(outFile);
    const std::vector<std::uint8_t> err = fileBytes(errFile);
    o.out.assign(out.begin(), out.end());
    o.err.assign(err.begin(), err.end());
    return o;
}

// quorix-render's command line run in this process with no standard input; its status, and
// what it wrote to standard error in `err`.
inline int runInProcess(const std::vector<std::string>& args, std::string& err) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream errors;
    const int status = quorix::cli::runCommandLine(args, in, out, errors);
    err = errors.str();
    return status;
}

}  // namespace quorix::testing
