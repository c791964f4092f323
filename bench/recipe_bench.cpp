// Reading recipes of 16 MiB of every shape the reader treats differently, next to a memcpy of
// the same bytes and the JSON library's own parse of the text into a value, both measured in
// the same run.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "bench_support.h"
#include "recipe/limits.h"
#include "recipe/recipe_reader.h"

namespace {

// The longest recipe the command line reads.
constexpr std::size_t kSize = quorix::kMaxRecipeBytes;

std::string repeated(const std::string& piece, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() + piece.size() <= bytes)
        text += piece;
    return text;
}

// head + body + tail, where body is `piece` repeated to fill the size, its last comma dropped.
std::string filled(const std::string& head, const std::string& piece, const std::string& tail) {
    std::string text = head;
    text.append(repeated(piece, kSize - head.size() - tail.size()));
    if (!text.empty() && text.back() == ',')
        text.pop_back();
    text.append(tail);
    return text;
}

std::string recipeOfShape(int shape) {
    switch (shape) {
        case 0:  // a million undo steps: a valid recipe
            return filled("{\"steps\":[", "{\"op\":\"undo\"},", "]}");
        case 1:  // empty objects: the first step fails, after the whole text is checked
            return filled("{\"steps\":[", "{},", "]}");
        case 2:  // one step holding a wide array
            return filled("{\"steps\":[{\"op\":\"shape\",\"to\":[0,0],\"from\":[", "0,", "]}]}");
        case 3:  // a wide array of arrays instead of a recipe
            return filled("[", "[],", "]");
        case 4: {  // an object of many unknown keys
            std::string keys = "{\"steps\":[],";
            for (std::size_t i = 0; keys.size() < kSize - 32; ++i) {
                keys.append("\"k");
                keys.append(std::to_string(i));
                keys.append("\":0,");
            }
            keys.back() = '}';
            return keys;
        }
        default:  // shape steps with every key
            return filled("{\"steps\":[",
                          "{\"op\":\"shape\",\"from\":[10,20],\"to\":[300,400],\"depth\":6,"
                          "\"radius\":12,\"area\":\"inner\",\"relief\":\"raised\","
                          "\"profile\":\"arched\",\"contrast\":45,\"gloss\":80,\"opacity\":"
                          "100,\"antialias\":true},",
                          "]}");
    }
}

const char* const kShapeNames[] = {
    "undo steps", "empty steps", "wide array in a step", "wide array as the recipe",
    "many keys",  "shape steps"};

void ReadRecipe(benchmark::State& state) {
    const auto shape = static_cast<int>(state.range(0));
    const std::string text = recipeOfShape(shape);
    state.SetLabel(kShapeNames[shape]);
    quorix::bench::measure(state, 0, text.size(), [&] {
        quorix::Recipe recipe;
        const quorix::Status s = quorix::parseRecipe(text, recipe);
        benchmark::DoNotOptimize(s.ok());
    });
    state.counters.erase("Mpx/s");
    state.counters["MiB"] = static_cast<double>(text.size()) / (1 << 20);
}

// The JSON library's plain parse of the same text into a value, without any checking.
void PlainJsonParse(benchmark::State& state) {
    const auto shape = static_cast<int>(state.range(0));
    const std::string text = recipeOfShape(shape);
    state.SetLabel(kShapeNames[shape]);
    quorix::bench::measure(state, 0, text.size(), [&] {
        const auto value = nlohmann::json::parse(text, nullptr, false);
        benchmark::DoNotOptimize(value.is_discarded());
    });
    state.counters.erase("Mpx/s");
}

}  // namespace

BENCHMARK(ReadRecipe)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlainJsonParse)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
