/*
 * Helpers over the Step variant. stepInState rebuilds a step the way a recipe state would run it.
 * drawnParameters finds the shape parameters of the four drawing step kinds, and opName gives each
 * kind's recipe op word.
 */
#include "recipe/steps.h"

#include <utility>

#include "base/overloaded.h"

namespace quorix {

Step stepInState(const Recipe& recipe, std::size_t index, std::size_t shapeIndex,
                 const RecipeState* state) {
    const Step& step = recipe.steps[index];
    // A recipe built in code rather than read may hold shapes without layers: those run as they
    // are.
    if (drawsShape(step) && shapeIndex < recipe.shapes.size()) {
        // Lowest first: the built-in settings, the defaults, the style, the shape's own keys,
        // the state's keys for every shape, the state's keys for the shape's style.
        const ShapeLayers& layers = recipe.shapes[shapeIndex];
        // Each override lets the later layer win for the keys it sets, so the order of these calls
        // is the precedence order.
        ShapeKeys keys = layers.defaults;
        if (layers.style)
            keys.override(recipe.styles[*layers.style].keys);
        keys.override(layers.own);
        if (state != nullptr) {
            keys.override(state->all);
            // Every entry for the shape's own style is applied in stored order. A shape with no
            // style matches none, since an empty optional never equals a style.
            for (const auto& [style, changes] : state->styles) {
                if (layers.style == style)
                    keys.override(changes);
            }
        }
        Step worked = step;
        ShapeParameters& parameters = *drawnParameters(worked);
        // The parameters are reset before the keys are applied. Values held in the step itself are
        // dropped, and only the layered keys over default parameters remain.
        parameters = ShapeParameters();
        keys.applyTo(parameters);
        return worked;
    }
    // A state's colour replaces the value of a colour step. Every other step, and any step when
    // state is null, comes back unchanged.
    if (state != nullptr && state->color && std::holds_alternative<ColorStep>(step))
        return ColorStep{*state->color};
    return step;
}

const ShapeParameters* drawnParameters(const Step& step) {
    return std::visit(Overloaded{
                          [](const ShapeStep& s) { return &s.parameters; },
                          [](const TextStep& s) { return &s.parameters; },
                          [](const IconStep& s) { return &s.parameters; },
                          [](const MaskStep& s) { return &s.parameters; },
                          [](const auto&) -> const ShapeParameters* { return nullptr; },
                      },
                      step);
}

ShapeParameters* drawnParameters(Step& step) {
    // Reuses the const visitor; the pointer it gives points into `step`, which is mutable here.
    return const_cast<ShapeParameters*>(drawnParameters(std::as_const(step)));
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
                          [](const TextStep&) { return "text"; },
                          [](const IconStep&) { return "icon"; },
                          [](const MaskStep&) { return "mask"; },
                      },
                      step);
}

}  // namespace quorix
