#include "recipe/steps.h"

#include "base/overloaded.h"

namespace quorix {

Step stepInState(const Recipe& recipe, std::size_t index, std::size_t shapeIndex,
                 const RecipeState* state) {
    const Step& step = recipe.steps[index];
    const auto* written = std::get_if<ShapeStep>(&step);
    // A recipe built in code rather than read may hold shapes without layers: those run as they
    // are.
    if (written != nullptr && shapeIndex < recipe.shapes.size()) {
        // Lowest first: the built-in settings, the defaults, the style, the shape's own keys,
        // the state's keys for every shape, the state's keys for the shape's style.
        const ShapeLayers& layers = recipe.shapes[shapeIndex];
        ShapeKeys keys = layers.defaults;
        if (layers.style)
            keys.override(recipe.styles[*layers.style].keys);
        keys.override(layers.own);
        if (state != nullptr) {
            keys.override(state->all);
            for (const auto& [style, changes] : state->styles) {
                if (layers.style == style)
                    keys.override(changes);
            }
        }
        ShapeStep shape;
        shape.x1 = written->x1;
        shape.y1 = written->y1;
        shape.x2 = written->x2;
        shape.y2 = written->y2;
        keys.applyTo(shape.parameters);
        return shape;
    }
    if (state != nullptr && state->color && std::holds_alternative<ColorStep>(step))
        return ColorStep{*state->color};
    return step;
}

std::string_view opName(const Step& step) {
    return std::visit(Overloaded{
                          [](const NewStep&) { return "new"; },
                          [](const OpenStep&) { return "open"; },
                          [](const TextureStep&) { return "texture"; },
                          [](const ColorStep&) { return "color"; },
                          [](const ColorizeStep&) { return "colorize"; },
                          [](const ShapeStep&) { return "shape"; },
                          [](const UndoStep&) { return "undo"; },
                          [](const RedoStep&) { return "redo"; },
                          [](const SaveStep&) { return "save"; },
                          [](const DefaultsStep&) { return "defaults"; },
                      },
                      step);
}

}  // namespace quorix
