// Two small panels of the node editor with the real mouse path: the TEXTURE
// rows that fold a mapping layer's parameters, and the gallery duration slider.
#include "editor/inspector_fixture.h"
#include "shaders/RKbox_shader.h"

namespace {

using morvane::test::InspectorTest;
using morvane::test::mouseButton;
using morvane::test::mouseTo;

// Feeds mouse events to the inspector and to the gallery slider and reads the resulting state back
// from the canvas. In the inspector a header click flips a layer's expanded flag, and the widths
// of the controllers show which parameters are folded. The slider's checks follow a draw, after
// which the parameter and the gallery duration must agree.
class EditorPanels : public InspectorTest {};

TEST_F(EditorPanels, TextureRowsFoldTheirLayersParameters) {
    auto* box = new RKbox_shader();
    box->nombre = "mapped";
    box->directory = "shaders/mapping_advanced.frag";
    // The layer number in a parameter's name counts from one, while headers and layer states count
    // from zero. Controllers 0 and 1 thus belong to layer 0 and controller 2 to layer 1.
    for (const char* name : {"layer1_scale", "layer1_x", "layer2_scale"}) box->parameters.addFloat(0.5f, name, false);
    canvas.boxes.push_back(box);
    select(0);
    at(10000);
    ASSERT_EQ(canvas.inspector.textureHeaders.size(), 2u);
    EXPECT_EQ(canvas.inspector.textureHeaders[0].layer, 0);
    EXPECT_EQ(canvas.inspector.textureHeaders[1].layer, 1);
    canvas.drawInspector();

    // A folded parameter keeps its controller, with zero width, so the indexes stay the same
    // whether a layer is open or not.
    const auto shown = [&](int32_t k) { return canvas.controllers[size_t(k)]->w > 0.0f; };
    const glm::vec2 header = canvas.inspector.textureHeaders[0].rect.getCenter();
    clickAt(header.x, header.y);
    EXPECT_FALSE(box->mappingState()->layers[0].expanded);
    EXPECT_FALSE(shown(0));
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(shown(2)) << "the other layer stays open";
    ASSERT_EQ(canvas.inspector.textureHeaders.size(), 2u) << "a folded layer keeps its header";
    canvas.drawInspector();

    const glm::vec2 again = canvas.inspector.textureHeaders[0].rect.getCenter();
    // A second later on the clock, so this click is separate from the first.
    at(11000);
    clickAt(again.x, again.y);
    EXPECT_TRUE(box->mappingState()->layers[0].expanded);
    EXPECT_TRUE(shown(0));
    EXPECT_FLOAT_EQ(box->parameters.getParameter(0).value, 0.5f) << "the header click is not a value press";
}

TEST_F(EditorPanels, GalleryDurationSliderShowsAndSetsTheDuration) {
    canvas.setGalleryDurationMs(1200.0f);
    const RKSlider& slider = canvas.galleryDurationSlider;
    ASSERT_FLOAT_EQ(slider.x, 190.0f);
    ASSERT_FLOAT_EQ(slider.w, 320.0f);
    // The slider's x is its centre: the bar runs from 190 - 160 = 30 to 350, and three quarters
    // along is 30 + 240 = 270.
    const float at75 = slider.x - slider.w / 2.0f + 0.75f * slider.w;

    // Gallery off: no slider, a press on it changes nothing.
    mouseTo(at75, slider.y);
    mouseButton(at75, slider.y, true);
    canvas.drawGalleryDurationSlider();
    mouseButton(at75, slider.y, false);
    EXPECT_FLOAT_EQ(canvas.getGalleryDurationMs(), 1200.0f);

    canvas.gallery.galleryOn = true;
    canvas.setGalleryDurationMs(2000.0f);
    // No button is down here, so drawing copies the duration into the slider's parameter and not
    // the other way round.
    canvas.drawGalleryDurationSlider();
    EXPECT_FLOAT_EQ(canvas.galleryDurationParam.value, 2000.0f) << "the slider shows the duration";

    mouseButton(at75, slider.y, true);
    canvas.drawGalleryDurationSlider();
    // Three quarters of the 4200 maximum is 3150.
    EXPECT_NEAR(canvas.getGalleryDurationMs(), 3150.0f, 1.0f) << "dragging sets it";
    // This point is at 510, 160 past the right end of the bar, with the button still held.
    mouseTo(slider.x + slider.w, slider.y);
    canvas.drawGalleryDurationSlider();
    EXPECT_FLOAT_EQ(canvas.getGalleryDurationMs(), 4200.0f) << "clamped at the end of the bar";
    mouseButton(slider.x + slider.w, slider.y, false);
    canvas.drawGalleryDurationSlider();
    EXPECT_FLOAT_EQ(canvas.getGalleryDurationMs(), 4200.0f);
}

}  // namespace
