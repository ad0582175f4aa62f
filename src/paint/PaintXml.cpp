/*
 * Turns a paint document into XML elements and back, keeping what is read within fixed bounds.
 * Writing walks the layers, then the frames and their cels, and hands each stroke list to the same
 * stroke writer. Reading takes the settings and canvas size first, then layers, then frames, all
 * drawing on one budget passed by reference, so strokes read early use up room that later ones
 * then lack. Once the lists are in place, cels are matched to layers, the current indices clamped
 * and the ids repaired. A separate pass counts strokes and points from the stored text without
 * decoding it.
 */
#include "paint/PaintXml.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <locale>
#include <sstream>
#include <unordered_set>
#include <vector>

#include "composition/CompositionFiles.h"
#include "composition/CompositionXml.h"
#include "paint/PaintPointRun.h"
#include "paint/PaintStrokeOps.h"
#include "platform/log.h"
#include "platform/utils.h"
#include "platform/xml.h"

namespace {

constexpr const char* kLogModule = "RKbox_paint";

// Six significant digits, "." whatever the user's locale (as ofXml writes floats).
std::string numberText(float v) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << (std::isfinite(v) ? v : 0.0f);
    return out.str();
}

void appendText(ofXml& parent, const char* name, const std::string& text) {
    parent.appendChild(name).set(text);
}
void appendInt(ofXml& parent, const char* name, int64_t v) {
    appendText(parent, name, std::to_string(v));
}
void appendFloat(ofXml& parent, const char* name, float v) {
    appendText(parent, name, numberText(v));
}
void appendBool(ofXml& parent, const char* name, bool v) {
    appendText(parent, name, v ? "1" : "0");
}

// Red, green, blue, alpha, in the order readColour takes them back; opaque red is "1 0 0 1".
std::string colourText(const ofFloatColor& c) {
    return numberText(c.r) + " " + numberText(c.g) + " " + numberText(c.b) + " " + numberText(c.a);
}

// The pieces of a space-separated list, each read as the number it begins
// with; non-finite pieces are left out.
std::vector<float> numberList(const std::string& text) {
    std::vector<float> out;
    for (const std::string& piece : ofSplitString(text, " ", true, true)) {
        const float v = ofToFloat(piece);
        // A piece left out moves the later ones up, so a colour with one non-finite piece among
        // four yields three numbers and readColour refuses it.
        if (std::isfinite(v)) out.push_back(v);
    }
    return out;
}

std::vector<int32_t> intList(const std::string& text) {
    std::vector<int32_t> out;
    for (const std::string& piece : ofSplitString(text, " ", true, true)) out.push_back(ofToInt(piece));
    return out;
}

// Sets the colour only when the child exists and yields at least four numbers; otherwise the
// caller's colour stays as it was, which is how defaults survive. Each part is clamped to 0..1, so
// "2 0.5 -1 1" becomes 1, 0.5, 0, 1, and numbers past the fourth are ignored.
bool readColour(const ofXml& node, const char* name, ofFloatColor& colour) {
    const ofXml e = node.getChild(name);
    if (!e) return false;
    const std::vector<float> v = numberList(e.getValue());
    if (v.size() < 4) return false;
    colour = ofFloatColor(std::clamp(v[0], 0.0f, 1.0f), std::clamp(v[1], 0.0f, 1.0f), std::clamp(v[2], 0.0f, 1.0f),
                          std::clamp(v[3], 0.0f, 1.0f));
    return true;
}

bool childBool(const ofXml& node, const char* name, bool fallback) {
    const ofXml e = node.getChild(name);
    return e ? e.getBoolValue() : fallback;
}

std::string childText(const ofXml& node, const char* name, const std::string& fallback) {
    const ofXml e = node.getChild(name);
    return e ? e.getValue() : fallback;
}

void warn(const std::string& boxName, const std::string& text) {
    ofLogWarning(kLogModule) << boxName << ": " << text;
}

// Decodes the `pts` child of a node within the budget; false (run empty) when
// it is missing, malformed, empty or over the budget.
bool readRun(const ofXml& node, PaintPointRun& run, PaintReadBudget& budget, bool& malformed, bool& overBudget) {
    // Both flags are set afresh on each call, so a caller can reuse the same two. A false result
    // with neither set means the run was missing or had no points.
    malformed = false;
    overBudget = false;
    run.clear();
    const ofXml pts = node.getChild("pts");
    if (!pts) return false;
    const std::string text = pts.getValue();
    // The points left are handed to the decoder as its limit; a run it finds too long costs
    // nothing, so a later, shorter run can still be read.
    switch (decodePointRun(text, run, size_t(budget.pointsLeft))) {
        case PointRunStatus::Ok:
            break;
        case PointRunStatus::Malformed:
            malformed = true;
            return false;
        case PointRunStatus::TooLong:
            overBudget = true;
            return false;
    }
    if (run.empty()) return false;
    // A run holds what its points need: growing it point by point leaves up
    // to as much again unused.
    run.shrink_to_fit();
    // Points are charged once decoded, before the caller judges the run: a contour of two points
    // has used two even though the caller then discards it.
    budget.pointsLeft -= run.size();
    return true;
}

// Gives a new id to every record whose id is negative or already taken, and
// returns the id counter to continue with. When ids near INT32_MAX leave no
// room, every record is numbered again from 0 (ids only tie records to picture
// caches, which a load empties anyway).
template <class Records>
int32_t repairIds(Records& records) {
    // Two passes, because new ids must start above the largest one kept, which is known only after
    // the scan. The first record with an id keeps it. Ids 4, 4, -1, 7 keep the first 4 and the 7;
    // the second record becomes 8, the third 9, and 10 is returned. An empty list returns 0.
    std::unordered_set<int32_t> seen;
    std::vector<size_t> toRenumber;
    int32_t largest = -1;
    for (size_t i = 0; i < records.size(); ++i) {
        const int32_t id = records[i].id;
        if (id < 0 || !seen.insert(id).second) {
            toRenumber.push_back(i);
        } else {
            largest = std::max(largest, id);
        }
    }
    // Worked out in 64 bits, as the largest id plus the new ones can exceed int32_t.
    const int64_t needed = int64_t(largest) + 1 + int64_t(toRenumber.size());
    if (needed >= INT32_MAX) {
        for (size_t i = 0; i < records.size(); ++i) records[i].id = int32_t(i);
        return int32_t(records.size());
    }
    int32_t next = largest + 1;
    for (size_t i : toRenumber) records[i].id = next++;
    return next;
}

// `position` is the number of layers kept before this one. It serves as the default id and, one
// higher, in the default name, so a third layer with neither gets id 2 and "Layer 3".
PaintLayer readLayer(const ofXml& element, int32_t position, PaintReadBudget& budget) {
    PaintLayer layer;
    layer.id = xmlChildInt(element, "id", position);
    const std::string stored = childText(element, "name", "Layer " + std::to_string(int64_t(position) + 1));
    layer.name = boundedStoredName(stored);
    if (layer.name.size() < stored.size()) {
        ofLogWarning("RKbox_paint") << "a layer name of " << stored.size() << " bytes is cut to its first "
                                    << kMaxStoredNameCharacters << " characters";
    }
    layer.visible = childBool(element, "visible", true);
    layer.locked = childBool(element, "locked", false);
    layer.opacity = std::clamp(xmlChildFloat(element, "opacity", 1.0f), 0.0f, 1.0f);
    layer.blendMode = std::clamp(xmlChildInt(element, "blendMode", 0), 0, 3);
    layer.labelColor = std::clamp(xmlChildInt(element, "labelColor", -1), -1, 7);
    layer.background = childBool(element, "background", false);
    // Set before the strokes are read, because readStrokes copies it when it first drops a stroke
    // past the stroke bound.
    budget.place = "the shared strokes of layer " + std::to_string(int64_t(position) + 1);
    readStrokes(element, layer.strokes, budget);
    return layer;
}

PaintFrame readFrame(const ofXml& element, int32_t position, PaintReadBudget& budget) {
    PaintFrame frame;
    // Emptying the list makes the file's first `layer` cel 0, and lets the test for an empty list
    // below tell whether any was found.
    frame.cels.clear();
    const int32_t hold = xmlChildInt(element, "hold", 1);
    // Anything under 2, zero and negatives included, becomes a hold of 1.
    frame.hold = hold < 2 ? 1 : std::min(hold, kPaintMaxHold);
    frame.id = xmlChildInt(element, "id", position);
    const std::string frameName = "frame " + std::to_string(int64_t(position) + 1);
    for (const ofXml& layer : element.getChildren("layer")) {
        if (frame.cels.size() >= size_t(kPaintMaxLayers)) break;
        // The cel is added before its strokes are read, so a `layer` without strokes still takes
        // its place and later cels stay lined up with their layers.
        frame.cels.emplace_back();
        budget.place = frameName + ", layer " + std::to_string(frame.cels.size());
        readStrokes(layer, frame.cels.back(), budget);
    }
    if (frame.cels.empty()) {
        // Written before layers existed: the strokes sit in the frame itself.
        frame.cels.emplace_back();
        budget.place = frameName + ", layer 1";
        readStrokes(element, frame.cels.back(), budget);
    }
    return frame;
}

// The points of a point-run text: its runs of non-space characters.
uint64_t storedRunPoints(const ofXml& pts) {
    if (!pts) return 0;
    const std::string text = pts.getValue();
    // A point is counted at each step from space to non-space, so repeated or trailing spaces add
    // nothing: "a  b c " counts 3. Nothing is decoded, so malformed pieces count too.
    uint64_t n = 0;
    bool inPoint = false;
    for (const char ch : text) {
        const bool space = ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
        if (!space && !inPoint) ++n;
        inPoint = !space;
    }
    return n;
}

// Adds to the running totals by the same rules as readStrokes: a stroke without points is skipped
// together with its contours and clips, and a contour or clip counts from three points up.
void countStoredStrokes(const ofXml& parent, PaintContent& content) {
    for (const ofXml& e : parent.getChildren("stroke")) {
        const uint64_t points = storedRunPoints(e.getChild("pts"));
        if (points == 0) continue;
        content.strokes += 1;
        content.points += points;
        for (const ofXml& c : e.getChildren("contour")) {
            const uint64_t n = storedRunPoints(c.getChild("pts"));
            if (n >= 3) content.points += n;
        }
        for (const ofXml& c : e.getChildren("clip")) {
            const uint64_t n = storedRunPoints(c.getChild("pts"));
            if (n >= 3) content.points += n;
        }
    }
}

}  // namespace

// ---- Values ----

int32_t xmlChildInt(const ofXml& node, const std::string& name, int32_t fallback) {
    const ofXml e = node.getChild(name);
    return e ? int32_t(e.getIntValue()) : fallback;
}

float xmlChildFloat(const ofXml& node, const std::string& name, float fallback) {
    const ofXml e = node.getChild(name);
    if (!e) return fallback;
    const float v = e.getFloatValue();
    // Callers clamp the result, and std::clamp passes a NaN straight through, so it has to be
    // stopped here.
    return std::isfinite(v) ? v : fallback;
}

// ---- Writing ----

void writeStrokes(ofXml& parent, const PaintStrokeList& strokes) {
    for (const RKPaintStroke& s : strokes) {
        if (s.points.empty()) continue;
        ofXml e = parent.appendChild("stroke");
        appendText(e, "color", colourText(s.color));
        appendFloat(e, "size", s.size);
        // Left out when practically 1, the value the reader assumes for a missing child.
        if (s.hardness < 0.999f) appendFloat(e, "hardness", s.hardness);
        appendBool(e, "erase", s.erase);
        appendInt(e, "tool", s.tool);
        // For other tools the tolerance isn't stored, and reading gives them the default of 0.12.
        if (s.tool == int32_t(PaintTool::ClickFill) || s.tool == int32_t(PaintTool::BucketRegion)) {
            appendFloat(e, "tolerance", s.tolerance);
        }
        for (const PaintPointRun& contour : s.contours) {
            if (contour.size() < 3) continue;
            ofXml c = e.appendChild("contour");
            appendText(c, "pts", encodePointRun(contour));
        }
        for (const PaintStrokeClip& clip : s.clips) {
            if (clip.points.size() < 3) continue;
            ofXml c = e.appendChild("clip");
            appendBool(c, "inverted", clip.inverted);
            appendText(c, "pts", encodePointRun(clip.points));
        }
        appendText(e, "pts", encodePointRun(s.points));
    }
}

// `layer` has two uses: under `layers` it carries a layer's settings and shared strokes, under a
// `frame` it holds the strokes of one cel. Cels carry no id and are matched to layers by order
// alone.
void writePaintDocument(ofXml& boxElement, const PaintDocument& d) {
    ofXml paint = boxElement.appendChild("paint");
    appendFloat(paint, "fps", d.fps);
    appendInt(paint, "onionBefore", d.onionBefore);
    appendInt(paint, "onionAfter", d.onionAfter);
    appendFloat(paint, "onionOpacity", d.onionOpacity);
    appendInt(paint, "currentFrame", d.currentFrame);
    appendInt(paint, "currentLayer", d.currentLayer);
    appendText(paint, "background", colourText(d.background));
    appendText(paint, "canvasSize", std::to_string(d.canvasWidth) + " " + std::to_string(d.canvasHeight));
    appendInt(paint, "symmetry", d.symmetry);
    ofXml layers = paint.appendChild("layers");
    for (const PaintLayer& l : d.layers) {
        ofXml e = layers.appendChild("layer");
        appendInt(e, "id", l.id);
        appendText(e, "name", l.name);
        appendBool(e, "visible", l.visible);
        if (l.locked) appendBool(e, "locked", true);
        appendFloat(e, "opacity", l.opacity);
        if (l.blendMode != 0) appendInt(e, "blendMode", l.blendMode);
        if (l.labelColor >= 0) appendInt(e, "labelColor", l.labelColor);
        appendBool(e, "background", l.background);
        writeStrokes(e, l.strokes);
    }
    for (const PaintFrame& f : d.frames) {
        ofXml e = paint.appendChild("frame");
        appendInt(e, "hold", f.hold);
        appendInt(e, "id", f.id);
        // An empty cel is written as an empty `layer`. Skipping it would shift the cels after it
        // to the wrong layer, and a frame with none at all would be read in the older layout.
        for (const PaintCel& cel : f.cels) {
            ofXml layer = e.appendChild("layer");
            writeStrokes(layer, cel);
        }
    }
}

// ---- Reading ----

void readStrokes(const ofXml& parent, PaintStrokeList& strokes, PaintReadBudget& budget) {
    // Each stroke passes the bounds in turn: stroke count, points, then drawing work. One that
    // fails on points or work is skipped and the loop goes on, so a smaller one after it can still
    // be kept. The canvas size in the budget must be set before the call, as the work depends on
    // it.
    for (const ofXml& e : parent.getChildren("stroke")) {
        if (budget.strokesLeft == 0) {
            // Past the document's stroke bound: counted, not read.
            if (budget.strokesOverLimit == 0) budget.firstDroppedAt = budget.place;
            if (budget.strokesOverLimit < INT32_MAX) ++budget.strokesOverLimit;
            continue;
        }
        RKPaintStroke s;
        readColour(e, "color", s.color);
        s.size = std::clamp(xmlChildFloat(e, "size", 0.012f), 0.0001f, 1.0f);
        s.hardness = std::clamp(xmlChildFloat(e, "hardness", 1.0f), 0.0f, 1.0f);
        s.erase = childBool(e, "erase", false);
        s.tool = xmlChildInt(e, "tool", 0);
        s.tolerance = std::clamp(xmlChildFloat(e, "tolerance", 0.12f), 0.0f, 1.0f);

        bool malformed = false;
        bool overBudget = false;
        if (!readRun(e, s.points, budget, malformed, overBudget)) {
            if (malformed) {
                warn(budget.boxName, "dropping a stroke with a malformed point run");
                if (budget.strokesMalformed < INT32_MAX) ++budget.strokesMalformed;
            }
            if (overBudget) ++budget.strokesOverBudget;
            continue;
        }
        // A contour or clip that can't be read or has fewer than three points is left out on its
        // own; the stroke stays.
        for (const ofXml& c : e.getChildren("contour")) {
            if (s.contours.size() >= size_t(kPaintMaxContours)) break;
            PaintPointRun run;
            if (readRun(c, run, budget, malformed, overBudget) && run.size() >= 3) {
                s.contours.push_back(std::move(run));
            }
        }
        for (const ofXml& c : e.getChildren("clip")) {
            if (s.clips.size() >= size_t(kPaintMaxClips)) break;
            PaintStrokeClip clip;
            clip.inverted = childBool(c, "inverted", false);
            if (readRun(c, clip.points, budget, malformed, overBudget) && clip.points.size() >= 3) {
                s.clips.push_back(std::move(clip));
            }
        }
        // The cel's first stroke brings the cost of its layer pass.
        uint64_t work = strokeDrawWork(s, float(budget.canvasWidth));
        // Only a kept stroke makes the list non-empty, so if the first is refused for its work,
        // the next one carries the charge for the layer pass.
        if (strokes.empty()) work += layerPassWork({}, budget.canvasWidth, budget.canvasHeight);
        // Tested before subtracting, as the unsigned remainder would otherwise wrap to a huge
        // allowance.
        if (work > budget.workLeft) {
            ++budget.strokesOverWork;
            continue;
        }
        budget.workLeft -= work;
        // Only kept strokes use up the stroke count; the points of one refused for its work stay
        // spent.
        --budget.strokesLeft;
        strokes.push_back(std::move(s));
    }
    strokes.shrink_to_fit();
}

PaintContent storedPaintContent(const ofXml& boxElement) {
    const ofXml paint = boxElement.getChild("paint");
    if (!paint) return PaintContent{};
    PaintContent content;
    for (const ofXml& layer : paint.getChild("layers").getChildren("layer")) countStoredStrokes(layer, content);
    for (const ofXml& frame : paint.getChildren("frame")) {
        bool layered = false;
        for (const ofXml& layer : frame.getChildren("layer")) {
            layered = true;
            countStoredStrokes(layer, content);
        }
        // Written before layers existed: the strokes sit in the frame itself.
        if (!layered) countStoredStrokes(frame, content);
    }
    content.strokes = std::min(content.strokes, uint64_t(kPaintMaxStrokes));
    content.points = std::min(content.points, uint64_t(kPaintMaxPoints));
    return content;
}

bool readPaintDocument(const ofXml& boxElement, PaintDocument& d, const std::string& boxName) {
    const ofXml paint = boxElement.getChild("paint");
    if (!paint) return false;
    PaintReadBudget budget;
    budget.boxName = boxName;
    // During a composition load the show's bound may leave less than the document's own.
    CompositionLoad* load = CompositionLoad::current();
    // Each budget becomes the smaller of the document's bound and what the show has left. The
    // flags only choose the wording of the warnings: with 500 points left for the show and a
    // larger document bound, the warning names the show's limit.
    if (load) {
        budget.pointsAreTheShows = load->paintLeft.points < budget.pointsLeft;
        budget.strokesAreTheShows = load->paintLeft.strokes < budget.strokesLeft;
        budget.pointsLeft = std::min(budget.pointsLeft, load->paintLeft.points);
        budget.strokesLeft = std::min(budget.strokesLeft, load->paintLeft.strokes);
    }
    const uint64_t pointsAtStart = budget.pointsLeft;
    const uint64_t strokesAtStart = budget.strokesLeft;

    d.fps = std::clamp(xmlChildFloat(paint, "fps", 12.0f), 0.1f, 120.0f);
    d.onionBefore = std::clamp(xmlChildInt(paint, "onionBefore", 1), 0, 3);
    d.onionAfter = std::clamp(xmlChildInt(paint, "onionAfter", 1), 0, 3);
    d.onionOpacity = std::clamp(xmlChildFloat(paint, "onionOpacity", 0.35f), 0.0f, 1.0f);
    readColour(paint, "background", d.background);
    // Without two numbers the document keeps the canvas size it had. Each side is clamped on its
    // own, which can change the aspect.
    if (const ofXml size = paint.getChild("canvasSize")) {
        const std::vector<int32_t> v = intList(size.getValue());
        if (v.size() >= 2) {
            d.canvasWidth = std::clamp(v[0], kPaintMinCanvasSide, kPaintMaxCanvasSide);
            d.canvasHeight = std::clamp(v[1], kPaintMinCanvasSide, kPaintMaxCanvasSide);
        }
    }
    d.symmetry = std::clamp(xmlChildInt(paint, "symmetry", 0), 0, 3);
    // Must come before any strokes are read: their drawing work is measured at this size.
    budget.canvasWidth = d.canvasWidth;
    budget.canvasHeight = d.canvasHeight;

    std::vector<PaintLayer> layers;
    uint64_t layersCut = 0;
    // Layers come before frames, so shared strokes have first call on the budget. Layers past the
    // bound are counted without being read and cost nothing.
    for (const ofXml& e : paint.getChild("layers").getChildren("layer")) {
        if (layers.size() >= size_t(kPaintMaxLayers)) {
            ++layersCut;
            continue;
        }
        layers.push_back(readLayer(e, int32_t(layers.size()), budget));
    }
    if (layersCut > 0) warn(boxName, "keeping the first " + std::to_string(kPaintMaxLayers) + " layers");
    if (!layers.empty()) d.layers = std::move(layers);

    // Frames times layers stays within the cel bound.
    const int64_t layerCount = std::max<int64_t>(1, int64_t(d.layers.size()));
    // Whole-number division rounds down: a bound of 100 cels with 8 layers would allow 12 frames,
    // or 96 cels. The count covers the layers the document ends up with, read or kept, and is at
    // least 1 so the division holds.
    const int64_t frameLimit = std::min<int64_t>(kPaintMaxFrames, kPaintMaxCels / layerCount);
    std::vector<PaintFrame> frames;
    uint64_t framesCut = 0;
    for (const ofXml& e : paint.getChildren("frame")) {
        if (int64_t(frames.size()) >= frameLimit) {
            ++framesCut;
            continue;
        }
        frames.push_back(readFrame(e, int32_t(frames.size()), budget));
    }
    if (framesCut > 0) warn(boxName, "keeping the first " + std::to_string(frameLimit) + " frames");
    if (!frames.empty()) d.frames = std::move(frames);
    if (budget.strokesOverBudget > 0) {
        const std::string limit = budget.pointsAreTheShows
                                      ? std::to_string(kMaxShowPaintPoints) + " points all paint boxes of a show hold"
                                      : std::to_string(kPaintMaxPoints) + " points";
        warn(boxName, "dropping " + std::to_string(budget.strokesOverBudget) + " strokes past the limit of " + limit);
    }
    if (budget.strokesOverLimit > 0) {
        const std::string limit = budget.strokesAreTheShows
                                      ? std::to_string(kMaxShowPaintStrokes) + " strokes all paint boxes of a show hold"
                                      : std::to_string(kPaintMaxStrokes) + " strokes a document";
        warn(boxName, "dropping " + std::to_string(budget.strokesOverLimit) + " strokes past the limit of " + limit +
                          ", the first of them in " + budget.firstDroppedAt);
    }
    if (budget.strokesOverWork > 0) {
        warn(boxName, "dropping " + std::to_string(budget.strokesOverWork) +
                          " strokes: drawing every frame once would pass " + std::to_string(kPaintMaxDrawWork >> 30) +
                          " G pixel-equivalents at " + std::to_string(d.canvasWidth) + "x" +
                          std::to_string(d.canvasHeight));
    }

    // The show loses what was used, including points charged for discarded runs. This can't wrap,
    // as the budget began no larger than the show's remainder.
    if (load) {
        load->paintLeft.points -= pointsAtStart - budget.pointsLeft;
        load->paintLeft.strokes -= strokesAtStart - budget.strokesLeft;
    }
    noteLoadDrop(LoadDrop::PaintLayers, layersCut);
    noteLoadDrop(LoadDrop::PaintFrames, framesCut);
    noteLoadDrop(LoadDrop::PaintStrokes, uint64_t(budget.strokesOverBudget) + uint64_t(budget.strokesOverLimit) +
                                             uint64_t(budget.strokesOverWork) + uint64_t(budget.strokesMalformed));

    // Taken unchecked here; the clamps below bring both into range once the lists are final.
    d.currentFrame = xmlChildInt(paint, "currentFrame", 0);
    d.currentLayer = xmlChildInt(paint, "currentLayer", 0);

    // A frame in the file may hold more or fewer cels than there are layers; this evens them out.
    d.normalizeLayerArity();
    d.clampCurrentFrame();
    d.clampCurrentLayer();
    d.nextLayerId = repairIds(d.layers);
    d.nextFrameId = repairIds(d.frames);
    d.bumpAllFrames();
    d.contentChanged();
    return true;
}
