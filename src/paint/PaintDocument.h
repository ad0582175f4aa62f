#pragma once
// The drawing a paint box holds: a grid of cels, frames as columns (the
// timeline) and layers as rows, each cel an ordered list of vector strokes that
// are rasterised again whenever they are drawn. Plain values with no GL: every
// copy is deep, a move hands the lists over.
//
// Units: a point's x runs 0..1 across the canvas width, y 0..1 down its height
// (each axis scaled to pixels on its own); a stroke's size is a radius as a
// fraction of the drawing width; colours are straight (not premultiplied) 0..1.
//
// Every change after creation or load goes through one PaintEditCommand
// (PaintEdit.h). Main thread only.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/color.h"

struct MediaTransport;

// One point of a run: three 32-bit floats.
struct RKPaintPoint {
    float x = 0.0f;
    float y = 0.0f;
    // Width multiplier (pen pressure), 1 = nominal, 0..2.
    float w = 1.0f;
};

using PaintPointRun = std::vector<RKPaintPoint>;

// A clip region a selection cut attached to a stroke.
struct PaintStrokeClip {
    // Closed polygon in canvas units (w is not read).
    PaintPointRun points;
    // false: the stroke shows only inside the polygon; true: only outside.
    bool inverted = false;
};

// How a stroke is drawn; stored as its int32 id. 6 is not a stroke tool.
enum class PaintTool : int32_t {
    Brush = 0,
    Eraser = 1,
    Line = 2,
    Rectangle = 3,
    Ellipse = 4,
    ClickFill = 5,
    Pen = 7,
    RectSelection = 8,
    FreeSelection = 9,
    BucketRegion = 10,
};

// Tools whose stroke is a filled outline, and the selection tools, whose
// strokes outline a selection and draw nothing.
inline bool isFilledShapeTool(int32_t tool) {
    return tool == int32_t(PaintTool::Pen) || tool == int32_t(PaintTool::BucketRegion);
}
inline bool isSelectionTool(int32_t tool) {
    return tool == int32_t(PaintTool::RectSelection) || tool == int32_t(PaintTool::FreeSelection);
}

struct RKPaintStroke {
    // The main run; for filled shapes the outline.
    PaintPointRun points;
    ofFloatColor color = ofFloatColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Radius as a fraction of the drawing width.
    float size = 0.012f;
    // 0..1; below 0.999 brush and eraser strokes get a soft edge.
    float hardness = 1.0f;
    // Removes what lies under it instead of painting.
    bool erase = false;
    // A PaintTool id.
    int32_t tool = 0;
    // Colour tolerance 0..1 of a click fill.
    float tolerance = 0.12f;
    // Every clip must let a pixel through for the stroke to show there.
    std::vector<PaintStrokeClip> clips;
    // Further closed outlines of a filled region (holes and islands).
    std::vector<PaintPointRun> contours;
};

using PaintStrokeList = std::vector<RKPaintStroke>;
// One cel: strokes drawn first to last.
using PaintCel = PaintStrokeList;

// How a layer's premultiplied picture goes onto the layers below it; any other
// stored value composites as Normal.
enum class PaintBlendMode : int32_t { Normal = 0, Multiply = 1, Screen = 2, Add = 3 };

// PaintDocument::symmetry bits: 1 mirrors x (x -> 1 - x), 2 mirrors y.
enum class PaintSymmetry : int32_t { Off = 0, MirrorX = 1, MirrorY = 2, Both = 3 };

struct PaintLayer {
    std::string name;
    bool visible = true;
    // The box refuses to commit strokes to it or clear its cels.
    bool locked = false;
    // 0..1; at 0.002 or less the layer is skipped when compositing.
    float opacity = 1.0f;
    // A PaintBlendMode value, 0..3.
    int32_t blendMode = 0;
    // Shows `strokes` on every frame instead of its cels.
    bool background = false;
    // Timeline label colour index 0..7, -1 none.
    int32_t labelColor = -1;
    // The shared strokes used while `background` is set.
    PaintStrokeList strokes;
    // Unique among the document's layers.
    int32_t id = 0;
};

struct PaintFrame {
    // Cel i belongs to layer i.
    std::vector<PaintCel> cels = std::vector<PaintCel>(1);
    // Ticks the frame lasts; below 1 counts as 1.
    int32_t hold = 1;
    // Unique among the document's frames.
    int32_t id = 0;
    // Change counter of the frame's picture (not saved). Picture caches key on
    // (id, revision); see PaintDocument::revisionClock.
    uint64_t revision = 0;
};

// Bounds on what a document may hold, so that a file cannot make the program
// allocate without limit. Edits that would pass them are refused; the reader
// drops what lies beyond them with a warning.
inline constexpr int32_t kPaintMaxHold = 10000;
inline constexpr int32_t kPaintMaxFrames = 10000;
inline constexpr int32_t kPaintMaxLayers = 256;
// Frames times layers.
inline constexpr int64_t kPaintMaxCels = 100000;
// Stroke points of a whole document (main runs, clips and contours).
inline constexpr int64_t kPaintMaxPoints = 4000000;
// Strokes of a whole document (cels and shared strokes). A stroke takes some
// 150 bytes with a point or two, and its share of every copy the editor and
// the files make of a cel: this keeps a document of dots within some 40 MB.
inline constexpr int64_t kPaintMaxStrokes = 250000;
inline constexpr int32_t kPaintMaxContours = 1024;
inline constexpr int32_t kPaintMaxClips = 32;
inline constexpr int32_t kPaintMinCanvasSide = 16;
inline constexpr int32_t kPaintMaxCanvasSide = 8192;
// Drawing every frame once, in pixel-equivalents (see documentDrawWork in
// PaintStrokeOps.h): room for every cel of the largest document at
// 1920x1080, a few thousand at the largest canvas.
inline constexpr uint64_t kPaintMaxDrawWork = 1ull << 38;

// What a paint document holds, as its bounds count it: strokes, their points
// (main runs, clips and contours) and the drawing work of every frame once
// (kPaintMaxDrawWork's measure: a layer pass for each non-empty stroke list,
// shared strokes included, and each stroke's own share; see PaintBounds.h).
// Also summed over the documents of a show (BoxBudget.h).
struct PaintContent {
    uint64_t strokes = 0;
    uint64_t points = 0;
    uint64_t drawWork = 0;
    PaintContent& operator+=(const PaintContent& other) {
        strokes += other.strokes;
        points += other.points;
        drawWork += other.drawWork;
        return *this;
    }
    // Each measure less the other's, stopping at 0.
    PaintContent& operator-=(const PaintContent& other) {
        strokes -= std::min(strokes, other.strokes);
        points -= std::min(points, other.points);
        drawWork -= std::min(drawWork, other.drawWork);
        return *this;
    }
    bool operator==(const PaintContent&) const = default;
};

inline PaintContent operator+(PaintContent a, const PaintContent& b) {
    return a += b;
}

class PaintEditCommand;

class PaintDocument {
public:
    // One frame (one empty cel, hold 1, id 0), one default layer (id 0, no
    // name), current frame and layer 0.
    PaintDocument();

    // ---- Queries ----
    // Sum over the frames of max(1, hold), in 64 bits and capped at INT32_MAX;
    // 0 without frames.
    int tickCount() const;
    // The stroke list to draw or edit for a cel: none for a layer index out of
    // range; a background layer's shared strokes whatever the frame index;
    // otherwise none for a frame index out of range or a frame without a cel
    // there, else the frame's cel.
    PaintStrokeList* strokesAt(int frame, int layer);
    const PaintStrokeList* strokesAt(int frame, int layer) const;
    // The frame showing a tick: 0 without frames or for tick <= 0; the first
    // frame whose running sum of lengths exceeds the tick; the last frame past the end.
    int frameAtTick(int tick) const;
    // The frame covering floor(tick), the tick clamped to 0..tickCount-1; 0
    // without frames or ticks. Non-finite ticks give frame 0.
    int frameAtTickClamped(float tick) const;
    bool isFrameIndex(int index) const { return index >= 0 && index < int(frames.size()); }
    bool isLayerIndex(int index) const { return index >= 0 && index < int(layers.size()); }
    // Every point the document holds (main runs, clips, contours, shared
    // strokes), counted stroke by stroke.
    uint64_t pointCount() const;
    // Every stroke of its cels and shared strokes, counted cel by cel.
    uint64_t strokeCount() const;
    // What the document holds, kept current by applyPaintEdit and
    // revertPaintEdit, so that checking an edit against the bounds does not
    // walk every stroke. Counted afresh on the first call, after
    // contentChanged(), and when the canvas size is no longer the one the
    // drawing work was counted at.
    const PaintContent& content() const;
    // Said by code that changes the frames' or layers' strokes other than
    // through an edit (the reader; a test building a drawing by hand).
    void contentChanged() { contentKnown_ = false; }
    // The edits' side of content(): what an edit took out and put in.
    // Nothing while the content is not known (it is counted when next asked).
    void adjustContent(const PaintContent& removed, const PaintContent& added);

    // ---- Repairs ----
    // Adds a default frame when there is none, clamps currentFrame into the
    // list, stores and returns it.
    int clampCurrentFrame();
    // Adds a default layer when there is none and clamps currentLayer.
    void clampCurrentLayer();
    // At least one layer; every frame gets exactly one cel per layer (surplus
    // dropped from the end, missing ones appended empty).
    void normalizeLayerArity();

    // ---- Revisions ----
    // A cel's picture changed: every frame when the layer is a background
    // layer, else that frame; nothing for indices out of range.
    void touchCel(int frame, int layer);
    // Every frame's picture changed (a layer changed).
    void bumpAllFrames();
    // Gives a frame a revision no picture of this document has had yet.
    void freshRevision(PaintFrame& frame);

    // ---- Ids ----
    // The id for a new frame or layer: nextFrameId (then incremented) while it
    // is below INT32_MAX; after that the smallest id no frame (layer) uses.
    int32_t takeFrameId();
    int32_t takeLayerId();

    // ---- Edits (PaintEdit.cpp) ----
    // Applies a command in the forward (do, redo) direction. False, with the
    // document unchanged, when its indices do not fit or a bound would be passed.
    bool applyPaintEdit(const PaintEditCommand& command);
    // Undoes a command applied before. False, with the document unchanged, when
    // it no longer fits.
    bool revertPaintEdit(const PaintEditCommand& command);

    // ---- Playback ----
    // Moves the tick position by fps x dt x rate (backwards in reverse) while
    // the transport plays, applies the loop mode at the ends of the IN/OUT
    // range, clamps into the range, sets the transport position and returns
    // the frame at the tick. Without frames or ticks both positions become 0
    // and the result is frame 0.
    int advancePlayback(MediaTransport& transport, float& tickPosition, float dt) const;

    // ---- Fields ----
    std::vector<PaintFrame> frames = std::vector<PaintFrame>(1);
    // Index 0 is the bottom layer, drawn first.
    std::vector<PaintLayer> layers = std::vector<PaintLayer>(1);
    int32_t currentFrame = 0;
    int32_t currentLayer = 0;
    // Ticks per second of playback, 0.1..120.
    float fps = 12.0f;
    // Onion-skin frames before and after the current one (0..3), and their opacity.
    int32_t onionBefore = 1;
    int32_t onionAfter = 1;
    float onionOpacity = 0.35f;
    // Canvas background colour, straight, transparent by default.
    ofFloatColor background = ofFloatColor(0.0f, 0.0f, 0.0f, 0.0f);
    // A PaintSymmetry value.
    int32_t symmetry = 0;
    // Canvas size in pixels, 16..8192 each.
    int32_t canvasWidth = 1920;
    int32_t canvasHeight = 1080;
    int32_t nextFrameId = 1;
    int32_t nextLayerId = 1;
    // The last revision handed out (not saved). Every revision a frame takes
    // comes from this one counter and it only grows, so a (frame id, revision)
    // pair never names two different pictures: not after undo or redo puts a
    // frame back, nor after a frame id is taken again.
    uint64_t revisionClock = 0;

private:
    // content()'s count, whether it is known, and the canvas size its drawing
    // work was counted at. A copy of the document copies them with the lists.
    mutable PaintContent content_;
    mutable bool contentKnown_ = false;
    mutable int32_t contentCanvasWidth_ = 0;
    mutable int32_t contentCanvasHeight_ = 0;
};

// Point counts of a stroke (main run, clips, contours) and of a stroke list.
uint64_t strokePointCount(const RKPaintStroke& stroke);
uint64_t strokeListPointCount(const PaintStrokeList& strokes);
