// The paint box case: building and inspecting the box, drawing, saving and
// copying its document, its edit history, the reference inlet, sampling, a
// file from before layers, a layer round trip, the palette file and the
// factory's keyword order. One verdict field for all of it.
#include <algorithm>
#include <cmath>

#include "graph/BoxParameterList.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "media/MediaTransport.h"
#include "media/RKMediaInspectable.h"
#include "paint/RKbox_paint.h"
#include "platform/files.h"
#include "selftest/PersistenceRun.h"

namespace {

// Sets just the points; tool, colour, size and eraser flag keep their defaults unless the caller
// changes them. Each point is x, y and a width multiplier, with 0 to 1 spanning the canvas.
RKPaintStroke strokeWithPoints(std::initializer_list<RKPaintPoint> points) {
    RKPaintStroke s;
    s.points.assign(points.begin(), points.end());
    return s;
}

// The fifth point repeats the first to close the outline. The sampling case reads colour from the
// middle, so the Pen tool is expected to fill the shape.
RKPaintStroke penRectangle(const ofFloatColor& colour, float x0, float x1) {
    RKPaintStroke s = strokeWithPoints({{x0, 0.05f, 1.0f}, {x1, 0.05f, 1.0f}, {x1, 0.4f, 1.0f}, {x0, 0.4f, 1.0f},
                                        {x0, 0.05f, 1.0f}});
    s.tool = int32_t(PaintTool::Pen);
    s.color = colour;
    return s;
}

// An index out of range counts as no strokes, so a check on a lost cel or layer reports a failure
// instead of reading past the end.
size_t strokesIn(const RKbox_paint& p, size_t frame, size_t layer) {
    const PaintDocument& d = p.document;
    if (frame >= d.frames.size() || layer >= d.frames[frame].cels.size()) return 0;
    return d.frames[frame].cels[layer].size();
}

// Null unless there is exactly one stroke, so a duplicate is caught as well as a loss. The pointer
// leads into the document and is good until that cel changes or the box goes.
const RKPaintStroke* onlyStroke(const RKbox_paint& p, size_t frame, size_t layer) {
    if (strokesIn(p, frame, layer) != 1) return nullptr;
    return &p.document.frames[frame].cels[layer].front();
}

bool differs(float value, float expected, float tolerance) {
    // Written as a negated comparison so that NaN counts as different: every comparison with NaN
    // is false, and the negation makes it true.
    return !(std::fabs(value - expected) <= tolerance);
}

// Null both for a missing box and for a box of another type. Cases call it again after a clear or
// load instead of keeping an old pointer.
RKbox_paint* paintAt(const PersistenceRun& run, size_t index) {
    return dynamic_cast<RKbox_paint*>(run.rootBox(index));
}

// Strokes sit directly under each frame with no layer elements. The holds of 2 and 1, fps 18, the
// red first stroke and the erasing second one are the values legacyFile looks for, so change them
// together.
constexpr const char* kLegacyPaint =
    "<activerender>0</activerender>\n"
    "<box>\n"
    "  <nombre>OLDPAINT</nombre>\n"
    "  <x>40</x>\n"
    "  <y>40</y>\n"
    "  <directory>paint</directory>\n"
    "  <onoff>1</onoff>\n"
    "  <bypass>0</bypass>\n"
    "  <paint>\n"
    "    <fps>18</fps>\n"
    "    <frame>\n"
    "      <hold>2</hold>\n"
    "      <id>0</id>\n"
    "      <stroke><color>1 0 0 1</color><size>0.02</size><erase>0</erase><tool>0</tool>"
    "<pts>16384,16384,128 49151,49151,128</pts></stroke>\n"
    "    </frame>\n"
    "    <frame>\n"
    "      <hold>1</hold>\n"
    "      <id>1</id>\n"
    "      <stroke><color>0 1 0 1</color><size>0.03</size><erase>1</erase><tool>1</tool>"
    "<pts>20000,20000,128</pts></stroke>\n"
    "    </frame>\n"
    "  </paint>\n"
    "</box>\n";

// ---- A: build and inspect; B: draw the fixture ----

// False when no paint box came out of the factory.
bool buildAndDraw(PersistenceRun& run, const CaseReporter& fail) {
    RKboxgroup& canvas = run.canvas;
    canvas.clear();
    canvas.addBox("paint", 40, 40);
    if (run.rootCount() == 0) {
        fail("addBox(\"paint\") built nothing");
        return false;
    }
    RKbox_paint* p = paintAt(run, 0);
    if (!p) {
        fail("addBox(\"paint\") built the wrong type");
        return false;
    }
    if (p->getTipo() != 13) fail(msg("tipo is ", p->getTipo(), ", expected ", 13));
    if (p->nombre.find("PAINT") == std::string::npos) fail("makeNameFromDirectory did not name it PAINT");
    for (const char* name : {"opacity", "playhead", "scrub"}) {
        if (p->parameters.indexOf(name) < 0) fail(msg("missing parameter: ", name));
    }
    // Cast up to RKbox first, so the interface is searched for at run time from the base pointer,
    // the way code holding a plain box must find it.
    RKMediaInspectable* media = dynamic_cast<RKMediaInspectable*>(static_cast<RKbox*>(p));
    if (!media) {
        fail("not RKMediaInspectable - no transport UI");
    } else if (media->hasFitMode()) {
        fail("reports a fit mode");
    }
    if (p->getInletCount() != 1) {
        fail(msg("expected exactly one inlet, got ", p->getInletCount()));
    } else if (p->getInletName(0) != "reference") {
        fail("inlet is named " + p->getInletName(0));
    }

    RKPaintStroke s1;
    s1.color = ofFloatColor(1.0f, 0.25f, 0.0f, 0.75f);
    s1.size = 0.031f;
    // Forty points run from x 0.1 to 0.1 + 0.02 * 39 = 0.88, and the round trip expects all forty
    // back.
    for (int i = 0; i < 40; ++i) s1.points.push_back({0.1f + 0.02f * float(i), 0.5f, 1.0f});
    p->addStroke(s1);
    // The new cel is empty and becomes the current one, so the next stroke lands in frame 1; the
    // round trip check relies on that.
    p->addCel(false);
    // Both ends lie outside 0 to 1 and one width is above 1, to show that saving does not clamp
    // either of them.
    RKPaintStroke s2 = strokeWithPoints({{-0.2f, 0.5f, 0.5f}, {1.2f, 0.5f, 1.5f}});
    s2.erase = true;
    p->addStroke(s2);
    p->setFrameHold(1, 4);
    p->document.fps = 24.0f;
    p->document.onionBefore = 2;
    p->mediaState().loopmode = 2;
    if (p->document.frames.size() != 2) fail("addCel did not produce a second cel");
    // The first cel is held for one tick and the second for four, so 1 + 4 = 5.
    if (p->document.tickCount() != 5) {
        fail(msg("tickCount is ", p->document.tickCount(), ", expected 5 with a hold of 4"));
    }
    return true;
}

// ---- C: round trip and copy ----

void checkRoundTripStrokes(const RKbox_paint& l, const CaseReporter& fail) {
    const RKPaintStroke* t1 = onlyStroke(l, 0, 0);
    // The eraser stroke belongs to frame 1, layer 0, so a stroke that moved to another cel is
    // reported as lost.
    const RKPaintStroke* t2 = onlyStroke(l, 1, 0);
    if (!t1 || !t2) {
        fail("round trip lost a stroke");
        return;
    }
    if (t1->points.size() != 40) fail("round trip changed the point count");
    if (differs(t1->color.r, 1.0f, 0.01f) || differs(t1->color.g, 0.25f, 0.01f) || differs(t1->color.a, 0.75f, 0.01f)) {
        fail("round trip lost the stroke colour");
    }
    // The tolerance is tight because the size is small: 0.0005 is under 2 percent of 0.031.
    if (differs(t1->size, 0.031f, 0.0005f)) fail("round trip lost the stroke size");
    if (!t1->points.empty() && differs(t1->points.front().x, 0.1f, 0.001f)) fail("round trip moved a point");
    if (!t2->erase) fail("round trip lost the eraser flag");
    if (t2->points.size() == 2) {
        // Allows 0.01 of rounding around -0.2 and 1.2. A clamped stroke would come back as 0 and 1
        // and fail.
        if (t2->points[0].x > -0.19f || t2->points[1].x < 1.19f) fail("round trip clamped an off-canvas point");
        if (differs(t2->points[1].w, 1.5f, 0.02f)) fail("round trip lost a width multiplier above 1");
    }
}

// Needs the box that buildAndDraw left on the canvas. It first compares the reloaded document,
// then uses it as the source for a copy into a second box.
void roundTripAndCopy(PersistenceRun& run, const CaseReporter& fail) {
    RKboxgroup& canvas = run.canvas;
    const std::string path = run.fixturePath("paint.xml");
    if (!canvas.saveComposition(path)) fail("could not write the fixture " + path);
    // Clearing first makes sure that whatever is found afterwards came from the file.
    canvas.clear();
    canvas.loadComposition(path);
    RKbox_paint* l = paintAt(run, 0);
    if (!l) {
        fail("round trip lost the box or its type");
        return;
    }
    const PaintDocument& d = l->document;
    if (d.frames.size() != 2) {
        fail("round trip lost a cel");
    } else {
        if (d.frames[1].hold != 4) fail("round trip lost the hold");
        checkRoundTripStrokes(*l, fail);
        int32_t largest = 0;
        for (const PaintFrame& f : d.frames) largest = std::max(largest, f.id);
        // The next id must be above every loaded one, or a newly added cel would share an id with
        // an existing cel.
        if (largest >= d.nextFrameId) fail("nextFrameId did not clear the loaded ids");
    }
    if (differs(d.fps, 24.0f, 0.01f)) fail("round trip lost fps");
    if (d.onionBefore != 2) fail("round trip lost the onion range");
    if (l->mediaState().loopmode != 2) fail("round trip lost the loop mode");
    // A cursor above 0 means there is something to undo. A freshly loaded drawing has no edits,
    // and undoing one would bring back another document's state.
    if (l->history.cursor > 0) fail("load left a stale undo history");

    canvas.addBox("paint", 200, 40);
    RKbox_paint* c = paintAt(run, 1);
    // Looked up again because the canvas has just changed, so the copy does not depend on a
    // pointer from before.
    l = paintAt(run, 0);
    if (run.rootCount() < 2 || !c || !l) {
        fail("could not build a second paint box");
        return;
    }
    c->copyCustomStateFrom(*l);
    if (c->document.frames.size() != 2 || strokesIn(*c, 0, 0) != 1) {
        fail("copyCustomStateFrom did not carry the drawing");
    }
    // The drawing is copied but not its edits: undo in the copy must not step through the source's
    // history.
    if (c->history.cursor > 0) fail("copyCustomStateFrom inherited an undo history");
}

// ---- D: edit history ----

void editHistory(PersistenceRun& run, const CaseReporter& fail) {
    RKboxgroup& canvas = run.canvas;
    canvas.clear();
    canvas.addBox("paint", 40, 40);
    RKbox_paint* q = paintAt(run, 0);
    if (!q) return;
    // Two edits are recorded, a stroke and then a duplicated cel, and undo must take them back in
    // the opposite order.
    q->addStroke(strokeWithPoints({{0.5f, 0.5f, 1.0f}}));
    q->addCel(true);
    if (q->document.frames.size() != 2) {
        fail("addCel(duplicate) did not add a cel");
    } else if (strokesIn(*q, 1, 0) != 1) {
        fail("addCel(duplicate) did not copy the strokes");
    }
    if (!q->undo()) {
        fail("undo refused the cel add");
    } else if (q->document.frames.size() != 1) {
        fail("undo did not remove the added cel");
    }
    if (!q->undo()) {
        fail("undo refused the stroke");
    } else if (strokesIn(*q, 0, 0) != 0) {
        fail("undo did not remove the stroke");
    }
    // With both edits undone a third undo must refuse, which shows that the two edits made exactly
    // two steps.
    if (q->undo()) fail("undo ran past the start of history");
    // Both results are stored before testing. Inside one && expression the second redo would not
    // run if the first failed.
    const bool first = q->redo();
    const bool second = q->redo();
    if (!first || !second) {
        fail("redo did not replay both edits");
    } else if (q->document.frames.size() != 2) {
        fail("redo did not restore the cel");
    }

    canvas.clear();
    canvas.addBox("paint", 40, 40);
    if (RKbox_paint* fresh = paintAt(run, 0)) {
        // A document keeps at least one cel, so deleting the last one must leave the count at 1.
        fresh->deleteFrame(0);
        if (fresh->document.frames.size() != 1) fail("deleted the only cel");
    }
}

// ---- E: reference inlet ----

void referenceInlet(PersistenceRun& run, const CaseReporter& fail) {
    RKboxgroup& canvas = run.canvas;
    canvas.clear();
    canvas.addBox("paint", 40, 40);
    canvas.addBox("paint", 240, 40);
    RKbox* a = run.rootBox(0);
    RKbox_paint* r = paintAt(run, 1);
    if (run.rootCount() < 2) {
        fail("could not build two paint boxes");
    } else if (!r) {
        fail("second box is not a paint box");
    } else {
        if (r->referenceFbo()) fail("an unwired reference inlet resolved to something");
        // The link holds addresses of the producer's members, so the producer must outlive it.
        // Here it is cleared before the canvas is.
        r->setFboPointer(&a->fbo, &a->nombre, 0);
        ofFbo* wired = r->referenceFbo();
        if (!wired) {
            fail("a wired reference inlet resolved to nothing");
        } else if (wired != &a->fbo) {
            fail("reference inlet handed back a copy, not the producer");
        }
        r->setOnoff(true);
        // Updates with the link in place, then checks that the producer's buffer is still
        // allocated, because the consumer borrows it and does not own it.
        r->update();
        if (!a->fbo.isAllocated()) fail("the producer's framebuffer was released by the lookup");
        r->clearInletLink(0);
        if (r->referenceFbo()) fail("unlinking left the reference inlet resolving");
    }
    canvas.clear();
    // Runs on a canvas that is already empty, which clear has to tolerate.
    canvas.clear();
}

// ---- F: sampling ----

void sampling(PersistenceRun& run, const CaseReporter& fail) {
    RKboxgroup& canvas = run.canvas;
    canvas.addBox("paint", 40, 40);
    RKbox_paint* p = paintAt(run, 0);
    if (!p) {
        fail("could not build a paint box to sample");
        canvas.clear();
        return;
    }
    p->document.background = ofFloatColor(0.25f, 0.5f, 0.75f, 1.0f);
    // The two rectangles cover x 0.05 to 0.45 and 0.55 to 0.95, both from y 0.05 to 0.4. The
    // samples at y 0.22 fall well inside, away from soft edges.
    p->addStroke(penRectangle(ofFloatColor(1.0f, 0.4f, 0.0f, 1.0f), 0.05f, 0.45f));
    p->addStroke(penRectangle(ofFloatColor(0.0f, 0.8f, 1.0f, 0.5f), 0.55f, 0.95f));
    ofFloatColor c;
    if (!p->sampleColor(0.25f, 0.22f, c)) {
        fail("sampling an opaque mark failed");
    } else if (differs(c.r, 1.0f, 0.02f) || differs(c.g, 0.4f, 0.02f) || differs(c.b, 0.0f, 0.02f) ||
               differs(c.a, 1.0f, 0.02f)) {
        fail("an opaque mark sampled as " + fixed(c.r, 2) + "," + fixed(c.g, 2) + "," + fixed(c.b, 2) + "," +
             fixed(c.a, 2));
    }
    if (!p->sampleColor(0.75f, 0.22f, c)) {
        fail("sampling a translucent mark failed");
    } else {
        // The mark is expected to keep its own alpha of 0.5; mixed into the opaque background it
        // would come back as 1.
        if (differs(c.a, 0.5f, 0.03f)) fail("a half alpha mark sampled alpha " + fixed(c.a, 3));
        // The true colour is green 0.8 and blue 1. Values still multiplied by the alpha of 0.5
        // would read 0.4 and 0.5.
        if (differs(c.g, 0.8f, 0.03f) || differs(c.b, 1.0f, 0.03f)) {
            fail("a translucent sample was not un-premultiplied: got " + fixed(c.g, 3) + "," + fixed(c.b, 3));
        }
    }
    // This point lies below both rectangles, so the background is expected in place of a mark.
    if (!p->sampleColor(0.5f, 0.85f, c)) {
        fail("sampling bare canvas failed");
    } else if (differs(c.r, 0.25f, 0.02f) || differs(c.b, 0.75f, 0.02f)) {
        fail("bare canvas did not sample the background colour");
    }
    // Coordinates outside 0 to 1 must be refused, not clamped to the edge, where they would return
    // the background colour.
    if (p->sampleColor(-0.1f, 0.5f, c)) fail("sampling off the left edge returned a colour");
    if (p->sampleColor(0.5f, 1.4f, c)) fail("sampling below the canvas returned a colour");
    canvas.clear();
}

// ---- G: a file from before layers ----

void legacyFile(PersistenceRun& run, const CaseReporter& fail) {
    RKboxgroup& canvas = run.canvas;
    const std::string path = run.fixturePath("paint_legacy.xml");
    {
        ofFile file(path, ofFile::WriteOnly, false);
        file << kLegacyPaint;
        // Closed before the load so that buffered text has reached the file, and so that a write
        // failure shows up here.
        if (!file.close()) fail("could not write the fixture " + path);
    }
    canvas.clear();
    canvas.loadComposition(path);
    RKbox_paint* o = paintAt(run, 0);
    if (!o) {
        fail("a pre-layers savefile did not load");
        return;
    }
    const PaintDocument& d = o->document;
    // Old files name no layers, so the loader has to create one and put each frame's strokes in
    // its slot.
    if (d.layers.size() != 1) fail("a pre-layers file should produce exactly one layer");
    if (d.frames.size() != 2) {
        fail("legacy load lost a cel");
    } else {
        if (d.frames[0].cels.size() != 1 || d.frames[1].cels.size() != 1) {
            fail("legacy cels did not get a layer slot");
        } else if (strokesIn(*o, 0, 0) != 1 || strokesIn(*o, 1, 0) != 1) {
            fail("legacy strokes did not land on layer 0");
        } else {
            // Dereferencing is sound in this branch, because the test above has established
            // exactly one stroke in each of the two cels.
            if (differs(onlyStroke(*o, 0, 0)->color.r, 1.0f, 0.01f)) fail("legacy stroke lost its colour");
            if (!onlyStroke(*o, 1, 0)->erase) fail("legacy stroke lost its eraser flag");
        }
        if (d.frames[0].hold != 2) fail("legacy hold was lost");
    }
    if (differs(d.fps, 18.0f, 0.01f)) fail("legacy fps was lost");
}

// ---- H: layer round trip ----

void layerRoundTrip(PersistenceRun& run, const CaseReporter& fail) {
    RKboxgroup& canvas = run.canvas;
    canvas.clear();
    canvas.addBox("paint", 60, 60);
    RKbox_paint* p = paintAt(run, 0);
    if (!p) {
        fail("could not build a paint box for layers");
        canvas.clear();
        return;
    }
    p->addStroke(strokeWithPoints({{0.4f, 0.4f, 1.0f}, {0.6f, 0.6f, 1.0f}}));
    p->addLayer();
    if (p->currentLayerIndex() != 1) fail("addLayer did not select it");
    RKPaintStroke cyan = strokeWithPoints({{0.2f, 0.8f, 1.0f}});
    cyan.color = ofFloatColor(0.0f, 1.0f, 1.0f, 1.0f);
    p->addStroke(cyan);
    // Making layer 0 a background turns its strokes into shared ones held by the layer itself, so
    // the stroke already drawn there has to move along.
    p->toggleLayerBackground(0);
    // Copied after the toggle, so writing it back keeps the background flag. The edit goes through
    // setLayerProperties, not into the document directly.
    PaintLayer props = p->document.layers[0];
    props.name = "backdrop";
    props.visible = false;
    props.opacity = 0.4f;
    p->setLayerProperties(0, props);
    p->addCel(false);
    p->setCurrentLayer(0);
    // Drawn while the second cel is current, but on the background layer, so it joins the first
    // shared stroke and makes 2.
    p->addStroke(strokeWithPoints({{0.5f, 0.1f, 1.0f}}));
    if (p->document.layers[0].strokes.size() != 2) fail("a background layer did not take the shared stroke");

    const std::string path = run.fixturePath("paint_layers.xml");
    if (!canvas.saveComposition(path)) fail("could not write the fixture " + path);
    canvas.clear();
    canvas.loadComposition(path);
    RKbox_paint* l = paintAt(run, 0);
    if (!l) {
        fail("layer round trip lost the box");
        canvas.clear();
        return;
    }
    const PaintDocument& d = l->document;
    if (d.layers.size() != 2) {
        fail("layer round trip lost a layer");
    } else {
        const PaintLayer& bottom = d.layers[0];
        if (bottom.name != "backdrop") fail("layer round trip lost the name");
        if (bottom.visible) fail("round trip lost visibility");
        if (!bottom.background) fail("round trip lost the background flag");
        if (differs(bottom.opacity, 0.4f, 0.01f)) fail("round trip lost the layer opacity");
        if (bottom.strokes.size() != 2) fail("round trip lost the shared strokes");
        // Layers are told apart by id, so a reload must not give the same one to both.
        if (bottom.id == d.layers[1].id) fail("two layers came back with the same id");
    }
    for (const PaintFrame& f : d.frames) {
        // Each frame holds one cel slot per layer, even an empty one. Code that indexes cels by
        // layer depends on this.
        if (f.cels.size() != d.layers.size()) {
            fail("round trip broke the layer arity invariant");
            break;
        }
    }
    // The cyan stroke was drawn on layer 1 before the second cel existed, so it must be found in
    // frame 0 alone with its layer.
    if (d.frames.size() == 2 && strokesIn(*l, 0, 1) != 1) fail("round trip lost a per-cel stroke on layer 1");
    canvas.clear();
}

// ---- I: palette file ----

void paletteFile(PersistenceRun& run, const CaseReporter& fail) {
    RKboxgroup& canvas = run.canvas;
    const std::vector<ofFloatColor> kept = canvas.paintPalette.colours;
    const std::string file = canvas.paintPaletteFile();

    canvas.paintPalette.colours = {ofFloatColor(1.0f, 0.25f, 0.1f, 1.0f), ofFloatColor(0.0f, 0.5f, 1.0f, 0.5f)};
    canvas.savePaintPalette();
    if (!ofFile::doesFileExist(file, false)) fail("saving the palette wrote no file");
    // Emptied in memory so that the colours found after the load must have come from the file.
    canvas.paintPalette.colours.clear();
    canvas.loadPaintPalette();
    const std::vector<ofFloatColor>& p = canvas.paintPalette.colours;
    if (p.size() != 2) {
        fail("palette round trip lost a colour");
    } else {
        if (differs(p[0].r, 1.0f, 0.001f) || differs(p[0].g, 0.25f, 0.001f) || differs(p[0].b, 0.1f, 0.001f)) {
            fail("palette round trip changed a colour");
        }
        if (differs(p[1].a, 0.5f, 0.001f)) fail("palette round trip lost alpha");
    }
    canvas.removePaletteColor(0);
    // Nothing is saved explicitly after the removal. Reloading shows whether removePaletteColor
    // wrote the file itself.
    canvas.paintPalette.colours.clear();
    canvas.loadPaintPalette();
    if (canvas.paintPalette.colours.size() != 1) fail("removing a swatch did not persist");
    // One colour is left, so index 7 is out of range and must change nothing.
    canvas.removePaletteColor(7);
    if (canvas.paintPalette.colours.size() != 1) fail("an out of range removal changed the palette");
    {
        ofFile out(file, ofFile::WriteOnly, false);
        // The first row has two numbers and must be skipped; the second is complete. The expected
        // count of 1 also shows that loading replaces the colour already there, as appending would
        // give 2.
        out << "<color>1 0</color>\n<color>0.2 0.3 0.4 1</color>\n";
        if (!out.close()) fail("could not write the fixture " + file);
    }
    canvas.loadPaintPalette();
    if (canvas.paintPalette.colours.size() != 1) fail("a short <color> row was not skipped");

    // Saving again matters as much as restoring the list, because the file still holds the test
    // rows.
    canvas.paintPalette.colours = kept;
    canvas.savePaintPalette();
}

}  // namespace

// The order counts: saving and copying need the drawing from buildAndDraw, and sampling needs the
// canvas cleared by referenceInlet. The later parts build their own boxes, so they run even when
// the first one failed.
void runPaintBoxCase(PersistenceRun& run) {
    CaseReporter fail(run, Field::paintBox, "paint");
    if (buildAndDraw(run, fail)) {
        roundTripAndCopy(run, fail);
        editHistory(run, fail);
    }
    referenceInlet(run, fail);
    sampling(run, fail);
    legacyFile(run, fail);
    layerRoundTrip(run, fail);
    paletteFile(run, fail);

    RKboxgroup& canvas = run.canvas;
    canvas.clear();
    // A longer keyword must not be caught by the factory's test for paint boxes.
    canvas.addBox("framedifference", 40, 40);
    if (paintAt(run, 0)) fail("addBox(\"framedifference\") built a paint box");
    canvas.clear();
}
