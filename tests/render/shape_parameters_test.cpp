/*
 * Checks the shape parameter table and the defaults, area mapping and layering of ShapeParameters.
 * The table test walks shapeParameterTable once. It checks that each key is unique, that
 * parameterRow finds the same row for its parameter, and that each caption suits the kind of
 * control. The other tests build ShapeParameters directly and read it back through its getters.
 * The last test lays two ParameterOverrides one over the other and writes the result into a fresh
 * ShapeParameters with applyTo.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "render/shape_parameters.h"

namespace quorix {
namespace {

TEST(ShapeParameters, EveryRowHasOneKeyAndCaptionsForItsControl) {
    std::set<std::string> keys;
    for (const ShapeParameterRow& row : shapeParameterTable()) {
        SCOPED_TRACE(std::string(row.key));
        // insert reports false in .second when the key was already there, so a duplicate key fails
        // on its second row.
        EXPECT_TRUE(keys.insert(std::string(row.key)).second);
        // Comparing addresses means parameterRow must hand back the table's own row for that
        // parameter.
        EXPECT_EQ(&parameterRow(row.parameter), &row);
        // A control has a caption, or (a bar of picture buttons) captions on its words.
        if (row.control == ParameterControl::PictureButtons) {
            for (const ParameterWord& word : row.words)
                EXPECT_FALSE(word.caption.empty()) << word.key;
        } else {
            // Outside picture-button bars, a row has an empty caption exactly when it has no
            // control.
            EXPECT_EQ(row.caption.empty(), row.control == ParameterControl::None);
        }
    }
}

TEST(ShapeParameters, StartAtTheControlsInitialPositions) {
    const ShapeParameters p;
    EXPECT_EQ(p.depth(), 6);
    EXPECT_EQ(p.radius(), 0);
    EXPECT_EQ(p.area(), ShapeArea::Inner);
    EXPECT_TRUE(p.innerArea());
    EXPECT_FALSE(p.outerArea());
    EXPECT_EQ(p.relief(), Relief::Raised);
    EXPECT_EQ(p.profile(), Profile::Arched);
    EXPECT_EQ(p.contrast(), 45);
    EXPECT_EQ(p.gloss(), 0);
    EXPECT_EQ(p.opacity(), 100);
    EXPECT_TRUE(p.antiAlias());
    EXPECT_EQ(p.anchor(), TextureAnchor::Picture);
}

TEST(ShapeParameters, AreaSwitchesMapToTheFourModes) {
    const struct {
        bool inner, outer;
        ShapeArea area;
    } rows[] = {{false, false, ShapeArea::Frame},
                {true, false, ShapeArea::Inner},
                {false, true, ShapeArea::Outer},
                {true, true, ShapeArea::Both}};
    // Each switch pair goes to a fresh ShapeParameters, so no earlier row can leak in, and the
    // getters must read the same switches back: {true, true} gives Both with both switches on.
    for (const auto& row : rows) {
        ShapeParameters p;
        p.setArea(row.inner, row.outer);
        EXPECT_EQ(p.area(), row.area);
        EXPECT_EQ(p.innerArea(), row.inner);
        EXPECT_EQ(p.outerArea(), row.outer);
    }
}

// Lowest first: a later layer's given values win, values it leaves out keep the earlier ones.
TEST(ParameterOverrides, LayersOverrideOnlyWhatTheyGive) {
    ParameterOverrides defaults;
    defaults.set(ShapeParameter::Depth, 9);
    defaults.set(ShapeParameter::Gloss, 40);
    ParameterOverrides own;
    own.set(ShapeParameter::Gloss, 0);
    own.set(ShapeParameter::Relief, static_cast<int>(Relief::Sunken));

    // Depth 9 comes only from defaults, and own's Gloss 0 replaces 40. A given zero still counts
    // as given. Radius and contrast, set by neither layer, keep their starting 0 and 45.
    ParameterOverrides keys = defaults;
    keys.override(own);
    ShapeParameters p;
    keys.applyTo(p);
    EXPECT_EQ(p.depth(), 9);
    EXPECT_EQ(p.gloss(), 0);
    EXPECT_EQ(p.relief(), Relief::Sunken);
    EXPECT_EQ(p.radius(), 0);
    EXPECT_EQ(p.contrast(), 45);
}

}  // namespace
}  // namespace quorix
