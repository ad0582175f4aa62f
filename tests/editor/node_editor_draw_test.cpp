// What the node editor and the render output put on screen, read back from a
// framebuffer: boxes, highlights and links land where the view transform
// says, and live-output crops show the part of the picture they name.
#include <cstring>
#include <optional>
#include <string>

#include "editor/BoxExtent.h"
#include "editor/editor_fixture.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/gl/renderer.h"
#include "platform/pixels.h"
#include "support/fbo_pixels.h"
#include "support/gpu_budget.h"

namespace {

using morvane::test::EditorFixture;
using morvane::test::expectColourNear;

class NodeEditorDraw : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        loadUiTheme(16, 16, 640, 400);
        loadDesignImages();
        mouse(ofMouseEventArgs::Moved, -5000.0f, -5000.0f);  // nothing hovered
    }
    static ofColor at(const ofPixels& p, glm::vec2 point) { return p.getColor(int(point.x), int(point.y)); }
};

TEST_F(NodeEditorDraw, BoxesHighlightsAndLinksLandWhereTheViewSays) {
    RKbox* a = addBox("A", 100.0f, 120.0f);
    RKbox* b = addBox("B", 300.0f, 120.0f);
    link(b, a);
    activeIndex = 0;
    struct Row {
        const char* name;
        float zoom;
        glm::vec2 pan;
    };
    for (const Row& row : {Row{"plain", 1.0f, {0, 0}}, Row{"zoomed and panned", 1.5f, {20, 10}},
                           Row{"zoomed out", 0.75f, {200, 100}}}) {
        canvas.viewZoom = row.zoom;
        canvas.viewPan = row.pan;
        const ofPixels p = drawEditor(640, 400);
        // The body of a box is its dark fill.
        expectColourNear(at(p, screen(a->x - 30.0f, a->y + 30.0f)), ofColor(22, 28, 34, 255), 3);
        expectColourNear(at(p, screen(b->x + 20.0f, b->y + 40.0f)), ofColor(22, 28, 34, 255), 3);
        // The active box stands on a green frame a tenth larger than its body.
        expectColourNear(at(p, screen(a->x - 47.5f - 4.0f, a->y + 40.0f)), ofColor(61, 176, 115, 255), 6);
        expectColourNear(at(p, screen(b->x - 47.5f - 4.0f, b->y + 40.0f)), ofColor(0, 0, 0, 255), 6);
        // The link runs in white from B's inlet to A's outlet dot.
        const glm::vec2 middle((b->inlets[0].x + a->outletX + a->outletSize * 0.5f) / 2.0f, a->outletY);
        const ofColor line = at(p, screen(middle.x, middle.y));
        EXPECT_GT(line.r, 200) << row.name;
        EXPECT_GT(line.g, 200) << row.name;
        // Far from everything the window stays clear.
        expectColourNear(at(p, screen(200.0f, 220.0f)), ofColor(0, 0, 0, 255), 0);
    }
    EXPECT_NEAR(a->outletAngle, 0.0f, 1e-4) << "the outlet points along its link";

    // While A's outlet is dragged it points at the pointer, links or not.
    canvas.viewZoom = 1.0f;
    canvas.viewPan = {0.0f, 0.0f};
    a->linkDragging = true;
    mouse(ofMouseEventArgs::Moved, a->outletX, a->outletY + 200.0f);
    drawEditor(64, 64);
    EXPECT_NEAR(a->outletAngle, 1.5707963f, 5e-3);
    a->linkDragging = false;
}

// The editor keeps its boxes' drawing together and sends it in a few GL
// draws: the picture is the one the boxes make draw by draw, overlaps, hovers
// and turned outlets included, and more boxes side by side add no draws.
TEST_F(NodeEditorDraw, BoxesDrawnTogetherPaintAsDrawnOneByOne) {
    struct Drawn {
        ofPixels pixels;
        uint64_t draws = 0;
    };
    const auto draw = [&](bool batched) {
        morvane::gl::setDrawBatching(batched);
        Drawn out;
        const uint64_t before = ofGetDrawCallCount();
        out.pixels = drawEditor(640, 400);
        out.draws = ofGetDrawCallCount() - before;
        morvane::gl::setDrawBatching(true);
        return out;
    };
    const auto sameBytes = [](const ofPixels& a, const ofPixels& b) {
        return a.size() == b.size() && std::memcmp(a.getData(), b.getData(), a.size()) == 0;
    };

    // Three boxes apart, then six: the three more add no GL draws.
    for (int i = 0; i < 3; ++i) addBox("row" + std::to_string(i), 90.0f + 150.0f * float(i), 90.0f);
    link(canvas.boxes[1], canvas.boxes[0]);
    draw(true);  // the titles' glyphs enter the font's atlas
    const Drawn three = draw(true);
    for (int i = 0; i < 3; ++i) addBox("second row" + std::to_string(i), 90.0f + 150.0f * float(i), 280.0f);
    link(canvas.boxes[4], canvas.boxes[3]);
    const Drawn six = draw(true);
    const Drawn sixOneByOne = draw(false);
    EXPECT_TRUE(sameBytes(six.pixels, sixOneByOne.pixels));
    EXPECT_EQ(six.draws, three.draws) << "draws for three boxes; one by one six take " << sixOneByOne.draws;
    EXPECT_LT(6 * six.draws, sixOneByOne.draws);

    // Boxes over each other, one hovered, one selected, the active one framed,
    // an outlet turned towards the pointer, under zoom and pan.
    RKbox* over = addBox("over", 120.0f, 120.0f);
    RKbox* under = canvas.boxes[0];
    link(over, canvas.boxes[1]);
    activeIndex = 1;
    canvas.openNum = int32_t(canvas.boxes.size()) - 1;
    canvas.multiSelection = {0, 2};
    canvas.viewZoom = 1.25f;
    canvas.viewPan = {-30.0f, 12.0f};
    under->linkDragging = true;
    const glm::vec2 hover = screen(over->x + 10.0f, over->y + 20.0f);
    mouse(ofMouseEventArgs::Moved, hover.x, hover.y);
    const Drawn busy = draw(true);
    const Drawn busyOneByOne = draw(false);
    under->linkDragging = false;
    EXPECT_TRUE(sameBytes(busy.pixels, busyOneByOne.pixels));
    EXPECT_LT(busy.draws, busyOneByOne.draws);
}

// A box that shows its picture under its title, as the box kinds do.
class PreviewBox : public morvane::test::PortBox {
public:
    void draw() override {
        ofSetRectMode(OF_RECTMODE_CORNER);
        RKbox::draw();
        fbo.draw(x, y + titleHeight / 2.0f - 3.0f, previewWidth, previewHeight);
        drawOutlet();
    }
};

// A picture that did not change is drawn from the kept layer from its second
// frame on: every frame paints the bytes the direct draw paints, a box drawn
// into shows its new picture at once, and the previews share one GL draw.
TEST_F(NodeEditorDraw, UnchangedPreviewsPaintAsDrawnDirectly) {
    renderSize.reset();
    renderSize.emplace(200, 120);
    const auto paint = [](RKbox* box, const ofColor& back, const ofColor& spot) {
        box->fbo.begin();
        ofClear(back);
        ofDisableBlendMode();
        ofSetRectMode(OF_RECTMODE_CORNER);
        ofSetColor(spot);
        ofDrawRectangle(30.0f, 20.0f, 90.0f, 50.0f);
        ofSetColor(255, 255, 255, 40);
        ofDrawCircle(150.0f, 80.0f, 30.0f);
        box->fbo.end();
        ofEnableAlphaBlending();
    };
    const auto addPreviewBox = [&](const std::string& name, float gx, float gy) {
        auto* box = new PreviewBox();
        box->setup("", name);
        box->addInputPort("textura1");
        box->setPosition(gx, gy);
        box->setOnoff(true);
        box->update();
        canvas.boxes.push_back(box);
        return box;
    };
    RKbox* a = addPreviewBox("A", 100.0f, 120.0f);
    RKbox* b = addPreviewBox("B", 260.0f, 120.0f);
    // C lies over part of B's preview: the two are drawn directly.
    RKbox* c = addPreviewBox("C", 300.0f, 170.0f);
    paint(a, ofColor(200, 40, 30, 128), ofColor(20, 220, 90, 255));
    paint(b, ofColor(10, 60, 240, 255), ofColor(250, 250, 0, 90));
    paint(c, ofColor(0, 0, 0, 0), ofColor(255, 0, 255, 200));
    for (int i = 0; i < 2; ++i) {
        RKbox* more = addPreviewBox("more" + std::to_string(i), 100.0f + 140.0f * float(i), 280.0f);
        paint(more, ofColor(30, 30 + 100 * i, 60, 255), ofColor(240, 200, 10, 250));
    }
    const auto sameBytes = [](const ofPixels& x, const ofPixels& y) {
        return x.size() == y.size() && std::memcmp(x.getData(), y.getData(), x.size()) == 0;
    };
    struct Drawn {
        ofPixels pixels;
        uint64_t draws = 0;
    };
    ofFbo single;
    single.allocate(480, 300, GL_RGBA);
    ofFbo multi;
    multi.allocate(480, 300, GL_RGBA, 4);
    const auto draw = [&](int samples) {
        Drawn out;
        ofFbo& target = samples > 0 ? multi : single;
        const uint64_t before = ofGetDrawCallCount();
        target.begin();
        ofClear(0, 0, 0, 255);
        ofSetColor(255);
        canvas.drawGraphEditor();
        target.end();
        out.draws = ofGetDrawCallCount() - before;
        target.readToPixels(out.pixels);
        return out;
    };
    struct Row {
        const char* name;
        float zoom;
        glm::vec2 pan;
        int samples;
    };
    for (const Row& row : {Row{"plain", 1.0f, {0, 0}, 0}, Row{"zoomed between pixels", 1.37f, {-41.3f, 7.6f}, 0},
                           Row{"multisampled", 1.0f, {3, -2}, 4}, Row{"multisampled, zoomed", 0.8f, {10.5f, 0}, 4}}) {
        SCOPED_TRACE(row.name);
        canvas.viewZoom = row.zoom;
        canvas.viewPan = row.pan;
        const Drawn direct = draw(row.samples);  // the first sight is drawn directly
        const Drawn copied = draw(row.samples);  // the second is copied into the layer
        const Drawn kept = draw(row.samples);
        EXPECT_TRUE(sameBytes(direct.pixels, copied.pixels));
        EXPECT_TRUE(sameBytes(direct.pixels, kept.pixels));
        if (row.zoom == 1.0f) {
            EXPECT_LT(kept.draws + 1, direct.draws) << "the previews apart share one draw";
        }

        // A box drawn into shows its new picture in the very next frame.
        paint(a, ofColor(90, 90, 90, 255), ofColor(0, 255, 255, 160));
        const Drawn changed = draw(row.samples);
        EXPECT_FALSE(sameBytes(changed.pixels, kept.pixels));
        const Drawn changedCopied = draw(row.samples);
        const Drawn changedKept = draw(row.samples);
        EXPECT_TRUE(sameBytes(changed.pixels, changedCopied.pixels));
        EXPECT_TRUE(sameBytes(changed.pixels, changedKept.pixels));
        paint(a, ofColor(200, 40, 30, 128), ofColor(20, 220, 90, 255));

        // A moved box and the box it no longer covers.
        c->setPosition(c->x + 17.0f, c->y - 9.0f);
        c->update();
        const Drawn moved = draw(row.samples);
        EXPECT_TRUE(sameBytes(moved.pixels, draw(row.samples).pixels));
        EXPECT_TRUE(sameBytes(moved.pixels, draw(row.samples).pixels));
        c->setPosition(c->x - 17.0f, c->y + 9.0f);
        c->update();
    }
    EXPECT_NE(ofGetKeptPicturesTexture(), 0u);
}

// Every pixel the editor draws for a box lies inside boxDrawnExtent: the open
// paint editor leaves out the boxes whose extent its body covers, so anything
// drawn outside the extent would be lost there.
TEST_F(NodeEditorDraw, ABoxDrawsNothingOutsideItsExtent) {
    struct Row {
        const char* name;
        float w, h;
        bool marked;           // active render, selected and in a multiple selection
        const char* hovered;   // "inlet", "outlet" or nothing
        float zoom;
    };
    for (const Row& row : {Row{"plain", 95.0f, 135.0f, false, nullptr, 1.0f},
                           Row{"large, marked", 190.0f, 260.0f, true, nullptr, 1.0f},
                           Row{"small, marked, inlet hovered", 30.0f, 24.0f, true, "inlet", 1.0f},
                           Row{"small, outlet hovered, zoomed", 36.0f, 30.0f, false, "outlet", 1.7f},
                           Row{"marked, zoomed out", 95.0f, 135.0f, true, "inlet", 0.6f}}) {
        canvas.clear();
        canvas.multiSelection.clear();
        RKbox* box = addBox("box", 200.0f, 200.0f);
        box->w = row.w;
        box->h = row.h;
        box->update();
        canvas.viewZoom = row.zoom;
        canvas.viewPan = glm::vec2(260.0f, 340.0f) - row.zoom * glm::vec2(200.0f, 200.0f);
        activeIndex = row.marked ? 0 : 5;
        canvas.openNum = row.marked ? 0 : -1;
        if (row.marked) canvas.multiSelection = {0};
        glm::vec2 pointer(-5000.0f, -5000.0f);
        if (row.hovered && std::string(row.hovered) == "inlet") pointer = screen(box->inlets[0].x, box->inlets[0].y);
        if (row.hovered && std::string(row.hovered) == "outlet") {
            pointer = screen(box->outletX + box->outletSize * 0.5f, box->outletY);
        }
        mouse(ofMouseEventArgs::Moved, pointer.x, pointer.y);
        const ofPixels p = drawEditor(1000, 720);

        const ofRectangle extent = boxDrawnExtent(*box);
        const glm::vec2 a = screen(extent.x, extent.y);
        const glm::vec2 b = screen(extent.getRight(), extent.getBottom());
        // Pixels whose centre lies more than one pixel outside and less than
        // sixty (clear of the panels along the window's edges).
        size_t outside = 0, drawn = 0;
        for (int y = std::max(0, int(a.y) - 60); y < std::min(720, int(b.y) + 60); ++y) {
            for (int x = std::max(0, int(a.x) - 60); x < std::min(1000, int(b.x) + 60); ++x) {
                const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
                if (cx > a.x - 1.0f && cx < b.x + 1.0f && cy > a.y - 1.0f && cy < b.y + 1.0f) continue;
                ++outside;
                const ofColor c = p.getColor(size_t(x), size_t(y));
                if (c.r != 0 || c.g != 0 || c.b != 0) ++drawn;
            }
        }
        EXPECT_GT(outside, 20000u) << row.name;
        EXPECT_EQ(drawn, 0u) << row.name << ": pixels drawn outside the extent";
    }
    mouse(ofMouseEventArgs::Moved, -5000.0f, -5000.0f);
}

// A box the GPU-memory budget left without its framebuffer says so on its
// node, in red on a strip along the top of its preview, inside the preview's
// width and at most three lines high whatever the budget's size.
TEST_F(NodeEditorDraw, ABoxTheBudgetRefusedShowsWhyOnItsNode) {
    // Puts the limit back whatever the test sets it to.
    const morvane::test::ScopedGpuBudgetLeft left(16 * 16 * 4);
    RKbox* fits = addBox("fits", 120.0f, 150.0f);
    RKbox* refused = addBox("refused", 320.0f, 150.0f);
    ASSERT_TRUE(fits->fbo.isAllocated());
    ASSERT_FALSE(refused->fbo.isAllocated());

    // Pixels of the note's red text (pure reds, as the inlet's, have no
    // green) under the title bar: on the strip's rows of the preview, below
    // them, or beside the preview.
    struct Counted {
        size_t inStrip = 0, below = 0, beside = 0;
    };
    const auto count = [](const ofPixels& p, const RKbox& box) {
        Counted n;
        const float top = box.y + box.titleHeight / 2.0f - 3.0f - box.previewHeight / 2.0f;
        const float stripBottom = top + 3.0f * 14.0f + 4.0f;
        for (int y = int(top); y < int(box.y + box.h / 2.0f); ++y) {
            for (int x = int(box.x - box.w / 2.0f); x < int(box.x + box.w / 2.0f); ++x) {
                const ofColor c = p.getColor(size_t(x), size_t(y));
                if (c.r < 110 || c.r < c.g + 40 || c.g * 10 < c.r * 3) continue;
                const bool insidePreview =
                    float(x) >= box.x - box.previewWidth / 2.0f && float(x) < box.x + box.previewWidth / 2.0f;
                if (!insidePreview) {
                    ++n.beside;
                } else if (float(y) < stripBottom) {
                    ++n.inStrip;
                } else {
                    ++n.below;
                }
            }
        }
        return n;
    };
    // The note names the budget as it is now, so a larger limit (even one that
    // the box has not yet asked again under) writes longer numbers.
    for (const uint64_t shownLimit : {uint64_t(0), uint64_t(64) << 20, uint64_t(1) << 40}) {
        if (shownLimit > 0) gpuMemoryBudget().setLimit(shownLimit);
        SCOPED_TRACE(refused->nodeStatus().text);
        ASSERT_NE(refused->nodeStatus().text.find(gpuMiBText(gpuMemoryBudget().limit()) + " GPU budget"),
                  std::string::npos);
        const ofPixels p = drawEditor(640, 400);
        const Counted note = count(p, *refused);
        EXPECT_GT(note.inStrip, 30u) << "the note is written";
        EXPECT_EQ(note.below, 0u) << "three lines at most";
        EXPECT_EQ(note.beside, 0u) << "within the preview's width";
        const Counted none = count(p, *fits);
        EXPECT_EQ(none.inStrip + none.below + none.beside, 0u) << "a box with its framebuffer has no note";
    }

    // Room again: the box takes its framebuffer at its next update and the note goes.
    gpuMemoryBudget().setLimit(gpuMemoryBudget().used() + 16 * 16 * 4);
    refused->update();
    ASSERT_TRUE(refused->fbo.isAllocated());
    const Counted gone = count(drawEditor(640, 400), *refused);
    EXPECT_EQ(gone.inStrip + gone.below + gone.beside, 0u);
}

TEST_F(NodeEditorDraw, SelectionMarqueeAndAnEmptyList) {
    RKbox* a = addBox("A", 100.0f, 120.0f);
    activeIndex = 5;  // no box: no green frame
    canvas.openNum = 0;
    canvas.multiSelection = {0};
    canvas.nodeGesture.rubberBandActive = true;
    canvas.nodeGesture.marqueeAnchor = {300.0f, 250.0f};
    canvas.nodeGesture.marqueeCorner = {400.0f, 350.0f};
    const ofPixels p = drawEditor(640, 400);
    // The selection outline: 1.22 times the body, teal.
    const ofColor ring = at(p, {a->x, a->y + 2.0f + 1.22f * a->h / 2.0f});
    expectColourNear(ring, ofColor(0, 175, 190, 255), 30);
    // Inside the marquee: teal at alpha 45 over black.
    expectColourNear(at(p, {350.0f, 300.0f}), ofColor(0, 31, 34, 255), 4);

    canvas.clear();
    const ofPixels empty = drawEditor(64, 64);
    expectColourNear(empty.getColor(32, 32), ofColor(0, 0, 0, 255), 0);
}

TEST_F(NodeEditorDraw, TogglesTakeClicksWhileDrawnExceptDuringAMarquee) {
    RKbox* a = addBox("A", 100.0f, 120.0f);
    canvas.viewZoom = 2.0f;
    canvas.viewPan = {-50.0f, -40.0f};
    ASSERT_TRUE(a->getOnoff());
    const glm::vec2 onToggle = screen(a->onoff.x, a->onoff.y);
    // A toggle takes a press only after it was drawn with the button up, as every
    // frame of the program does before a click.
    drawEditor(64, 64);
    mouse(ofMouseEventArgs::Pressed, onToggle.x, onToggle.y);

    canvas.nodeGesture.rubberBandActive = true;
    drawEditor(64, 64);
    EXPECT_TRUE(a->getOnoff()) << "a marquee is being dragged at the root";
    canvas.nodeGesture.rubberBandActive = false;
    drawEditor(64, 64);
    EXPECT_FALSE(a->getOnoff()) << "the press on the toggle, tested in graph coordinates";
    drawEditor(64, 64);
    EXPECT_FALSE(a->getOnoff()) << "one press flips it once";
    mouse(ofMouseEventArgs::Released, onToggle.x, onToggle.y);
}

TEST_F(NodeEditorDraw, LiveOutputCropsShowTheirPartOfThePicture) {
    RKbox* box = addBox("source", 100.0f, 100.0f);
    // Left half red, right half blue.
    box->fbo.begin();
    ofClear(255, 0, 0, 255);
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofSetColor(0, 0, 255);
    ofDrawRectangle(8.0f, 0.0f, 8.0f, 16.0f);
    box->fbo.end();
    activeIndex = 0;

    ofFbo target;
    target.allocate(32, 32, GL_RGBA);
    const auto show = [&](bool useActive, const std::string& uid, ofRectangle crop, float bezel, ofRectangle* shown) {
        target.begin();
        ofClear(0, 0, 0, 255);
        const bool drawn = canvas.drawOutputSource(useActive, uid, 32.0f, 32.0f, crop, bezel, shown);
        target.end();
        return drawn;
    };
    ofRectangle shown;
    ASSERT_TRUE(show(false, box->uid, {0.5f, 0.0f, 0.5f, 1.0f}, 0.0f, &shown));
    expectColourNear(morvane::test::fboPixel(target, 2, 16), ofColor(0, 0, 255, 255), 2);
    expectColourNear(morvane::test::fboPixel(target, 30, 16), ofColor(0, 0, 255, 255), 2);
    EXPECT_FLOAT_EQ(shown.x, 0.5f);
    ASSERT_TRUE(show(true, "", {0.0f, 0.0f, 0.5f, 1.0f}, 0.0f, &shown));
    expectColourNear(morvane::test::fboPixel(target, 22, 16), ofColor(255, 0, 0, 255), 2);
    ASSERT_TRUE(show(true, "", {0.0f, 0.0f, 1.0f, 1.0f}, 0.0f, &shown));
    EXPECT_EQ(shown, ofRectangle(0.0f, 0.0f, 1.0f, 1.0f));
    expectColourNear(morvane::test::fboPixel(target, 2, 16), ofColor(255, 0, 0, 255), 2);
    expectColourNear(morvane::test::fboPixel(target, 30, 16), ofColor(0, 0, 255, 255), 2);

    EXPECT_FALSE(show(false, "no such uid", {0, 0, 1, 1}, 0.0f, nullptr));
    canvas.clear();
    EXPECT_FALSE(show(true, "", {0, 0, 1, 1}, 0.0f, nullptr)) << "no boxes";
}

TEST_F(NodeEditorDraw, ABezelInsetsTheCropOfAFullHdSource) {
    renderSize.reset();
    renderSize.emplace(1920, 1080);
    RKbox* box = addBox("hd", 100.0f, 100.0f);
    ASSERT_EQ(box->fbo.getWidth(), 1920.0f);
    ofFbo target;
    target.allocate(8, 8, GL_RGBA);
    struct Row {
        ofRectangle crop;
        float bezel;
        ofRectangle shown;
    };
    const std::vector<Row> rows = {
        {{0.5f, 0.0f, 0.5f, 1.0f}, 10.0f, {970.0f / 1920, 10.0f / 1080, 940.0f / 1920, 1060.0f / 1080}},
        {{0.5f, 0.0f, 0.5f, 1.0f}, 0.0f, {0.5f, 0.0f, 0.5f, 1.0f}},
        // A bezel larger than the region still leaves one pixel each way.
        {{0.0f, 0.0f, 0.01f, 0.01f}, 500.0f, {500.0f / 1920, 500.0f / 1080, 1.0f / 1920, 1.0f / 1080}},
    };
    for (const Row& row : rows) {
        ofRectangle shown;
        target.begin();
        EXPECT_TRUE(canvas.drawOutputSource(false, box->uid, 8.0f, 8.0f, row.crop, row.bezel, &shown));
        target.end();
        EXPECT_NEAR(shown.x, row.shown.x, 1e-6);
        EXPECT_NEAR(shown.y, row.shown.y, 1e-6);
        EXPECT_NEAR(shown.width, row.shown.width, 1e-6);
        EXPECT_NEAR(shown.height, row.shown.height, 1e-6);
    }
}

}  // namespace
