// Any text given to the recipe parser is either a recipe whose values all lie within their
// documented ranges or a failure with a message of one short line, never a crash. scripts/fuzz.sh
// runs it with the recipe dictionary (fuzz/recipe.dict) on inputs of up to 256 KiB.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "recipe/limits.h"
#include "recipe/recipe_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    quorix::Recipe recipe;
    const quorix::Status status = quorix::parseRecipe(text, recipe);
    if (!status.ok()) {
        const std::string& message = status.message();
        if (message.empty() || message.size() > 1024 || !recipe.steps.empty())
            std::abort();
        for (const char c : message) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                std::abort();
        }
        return 0;
    }
    for (const auto& step : recipe.steps) {
        if (const auto* shape = std::get_if<quorix::ShapeStep>(&step)) {
            const int limit = quorix::kMaxRecipeCoordinate;
            for (int v : {shape->x1, shape->y1, shape->x2, shape->y2}) {
                if (v < -limit || v > limit)
                    std::abort();
            }
            for (const quorix::ShapeParameterRow& row : quorix::shapeParameterTable()) {
                const int value = shape->parameters[row.parameter];
                if (row.kind != quorix::ParameterKind::Color &&
                    (value < row.minimum || value > row.maximum))
                    std::abort();
            }
        }
    }
    return 0;
}
