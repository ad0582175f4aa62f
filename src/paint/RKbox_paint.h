#pragma once
// Box kind 13 (directory keyword "paint"): a layered, frame-by-frame drawing
// (PaintDocument) played back as an animation on the media transport and drawn
// into the box's output framebuffer. The box owns the document, its undo
// history, the stroke the paint editor is drawing, and the framebuffers and
// caches that turn strokes into pictures. The paint editor reads the document
// and changes it only through the operations below.
//
// Pictures: every framebuffer of the box holds premultiplied colour; only the
// output (`fbo`) holds straight alpha. Frame composites are cached by (frame
// id, revision); since every revision comes from one growing counter of the
// document, a cached picture is never shown for another state of its frame.
// The cache holds up to eight canvas-sized composites, fewer when they would
// pass kCompositeCacheBudgetBytes.
//
// Files: RKbox_paint.cpp (lifecycle, transport, XML, copy), RKbox_paintEdits.cpp
// (editing operations, undo), RKbox_paintRender.cpp (compositing, caches,
// layers drawn in pieces, thumbnails, sampling), PaintStrokeRaster.cpp
// (strokes into framebuffers),
// RKbox_paintFill.cpp (fill bucket), RKbox_paintExport.cpp (exports).
//
// Main thread only (OpenGL).

#include <cstdint>
#include <string>
#include <vector>

#include "graph/RKbox.h"
#include "media/RKMediaInspectable.h"
#include "paint/PaintDocument.h"
#include "paint/PaintEdit.h"
#include "paint/PaintStrokeOps.h"
#include "platform/gl/shader.h"
#include "platform/gl/texture.h"
#include "platform/pixels.h"

class ofMesh;
class ofPath;

// One cached picture of a frame.
struct CompositeCacheEntry {
    ofFbo framebuffer;
    // The framebuffer's share of the GPU-memory budget.
    GpuMemoryReservation memory;
    // Id of the frame it shows; -1 for none.
    int32_t frameId = -1;
    // That frame's revision when it was drawn.
    uint64_t frameRevision = 0;
    // compositeUseClock at the slot's last use (composite slots only).
    uint64_t lastUse = 0;
    bool valid = false;
    // The next layer to composite while the picture is still being built over
    // several program frames (see RKbox_paint::kDrawingWorkPerFrame); -1 once whole.
    int32_t nextLayer = -1;
    // Renewed each time the framebuffer is drawn into, from one counter for
    // every box: two entries, or one entry at two times, with the same stamp
    // hold the same picture (frame ids and revisions repeat across documents
    // and loads). 0: never drawn.
    uint64_t pictureStamp = 0;
    void renewPictureStamp();
    // Renewed, from the same counter, each time the slot begins a new picture
    // (not while that picture fills in).
    uint64_t buildStamp = 0;
};

class RKbox_paint : public RKbox, public RKMediaInspectable {
public:
    // Composite slots kept at most, and the memory they may take together
    // (colour texture and multisampled buffer). At least one slot is always used.
    static constexpr size_t kCompositeSlots = 8;
    static constexpr uint64_t kCompositeCacheBudgetBytes = 384ull << 20;
    // Width of a timeline thumbnail in pixels.
    static constexpr int kThumbnailWidth = 96;
    // Samples of the framebuffers strokes are rasterised into (the layer and
    // stroke scratch framebuffers), where they smooth stroke edges. Pictures
    // that only receive whole layers drawn pixel for pixel (composites,
    // thumbnails, previews, exports) are single-sampled: samples there would
    // all hold the same colour.
    static constexpr int kSamples = 4;
    // Above this many pixels a stroke target is single-sampled: a pixel of
    // such a canvas is far smaller than what any view or output shows of it,
    // and four samples (with a stencil) would take 32 bytes a pixel.
    static constexpr int64_t kMultisampleMaxPixels = 2560 * 1600;
    // Samples for a stroke target of w x h pixels.
    static int strokeTargetSamples(int width, int height);
    // Bytes a paint framebuffer takes: its colour texture, the multisampled
    // colour buffer when samples > 0, and a depth-stencil buffer (4 bytes a
    // sample) when stencilled.
    static uint64_t paintFramebufferBytes(int width, int height, int samples, bool stencil);

    RKbox_paint() = default;
    ~RKbox_paint() override = default;

    // ---- RKbox ----
    void reload() override {}
    // Base setup; parameters opacity 1 and playhead 0 (floats in 0..1, no BPM
    // sync) and scrub off; kind 13; the inlet "reference"; a fresh document
    // whose frame and layer have id 0 and whose layer is "Layer 1"; the
    // transport reset (paused, looping over 0..1); eight empty composite slots;
    // an empty history.
    void setup(std::string directory, std::string name) override;
    // Base update; advances playback by the time since the last update (or
    // follows "playhead" while "scrub" is on); renders when scheduled; the
    // inlet follows the box.
    void update() override;
    void draw() override;
    // The framebuffer's note, else the budget's when it refused a picture of
    // the drawing (paintMemoryRefusal).
    NodeStatus nodeStatus() const override;
    // Bypassed with a wired inlet: that picture. Switched off: nothing (the
    // output keeps its last picture). Otherwise the displayed frame (with the
    // stroke being drawn on top) over the background, scaled by "opacity".
    void render() override;
    // Base clear, then every framebuffer of the box released and the caches emptied.
    void clear() override;
    // Appends `paint` and then `media`.
    void saveCustomXml(ofXml& element) override;
    // Reads `media`, then `paint` when present: the document is replaced and
    // repaired, the caches and the history emptied, and the transport put on
    // the current frame.
    void loadCustomXml(const ofXml& element) override;
    // From another paint box: its document and transport; the caches and the
    // history start empty. Nothing for another kind of box.
    void copyCustomStateFrom(const RKbox& other) override;

    // ---- RKMediaInspectable ----
    MediaTransport& mediaState() override { return transport; }
    const MediaTransport& mediaState() const override { return transport; }
    bool hasTimeline() const override { return true; }
    bool hasAudio() const override { return false; }
    bool hasFitMode() const override { return false; }
    bool isMediaReady() const override { return true; }
    // "<frames> cel(s) @ <fps> fps".
    std::string mediaStatusText() const override;
    // Ticks / max(fps, 0.1) seconds.
    double mediaDuration() const override;
    // The length in ticks.
    int mediaFrameCount() const override;
    // clamp(position + delta / ticks, 0, 1); 0 without ticks.
    float stepFrames(float position, int delta) const override;
    // Puts the transport, the tick position and the current frame at a fraction.
    void setMediaPosition(float fraction) override;
    void scrubFrames(int delta) override;
    // To OUT in reverse, else to IN.
    void jumpToRangeStart() override;

    // ---- Editing (each refused edit changes nothing and leaves no history entry) ----
    // An edit, undo or redo that would take the drawing past a bound of
    // PaintDocument.h, or the show's drawings past theirs (BoxBudget.h), is
    // refused like any other and leaves a line saying why for the user.
    // Commits a finished stroke (with the symmetry mirrors) to the current cel.
    void addStroke(const RKPaintStroke& stroke);
    // Inserts a frame after the current one, empty or a copy of the current
    // frame's cels and hold, and selects it.
    void addCel(bool duplicate);
    // Inserts "Layer <id + 1>" above the current layer and selects it.
    void addLayer();
    // Inserts a copy of a layer and its cels above it and selects it.
    void duplicateLayer(int layer);
    // Refused for the only frame (layer).
    void deleteFrame(int frame);
    void deleteLayer(int layer);
    // Refused for a locked layer or an empty cel.
    void clearCel(int frame, int layer);
    void clearCurrentCel();
    // Records the end of an opacity drag whose value was set live.
    void commitLayerOpacity(int layer, float opacityAtDragStart);
    // Merges layer u into u - 1; true when done. Both must be visible,
    // unlocked, not background, normal and opaque.
    bool mergeLayerDown(int layer);
    void moveFrame(int from, int to);
    void moveLayer(int from, int to);
    // Replaces a cel's strokes (a background layer's shared strokes), even by
    // an equal list; refused on a locked layer. True when replaced.
    bool replaceCelStrokes(int frame, int layer, const PaintStrokeList& strokes);
    // Holds below 2 become 1, above kPaintMaxHold become kPaintMaxHold.
    void setFrameHold(int frame, int hold);
    // Refused when nothing but the opacity changed and by less than 0.001.
    void setLayerProperties(int layer, const PaintLayer& properties);
    // Turning it on with no shared strokes first copies the current frame's cel.
    void toggleLayerBackground(int layer);
    // Sets the opacity while a slider drags, without history.
    void setLayerOpacityLive(int layer, float opacity);
    // Several edits of one user action become one history entry: every edit
    // pushed between the outermost begin and its commit is undone and redone
    // together. Pairs nest.
    void beginEditGroup();
    void commitEditGroup();
    // False at the start (end) of the history or when the command no longer
    // fits; otherwise one step, and the current frame selected again.
    bool undo();
    bool redo();
    // Whether the edit (several edits of one action as a Batch) fits every
    // bound; when not, the refusal is kept for the user as an edit's is. For
    // actions of several edits, asked before the first is made.
    bool hasRoomFor(const PaintEditCommand& command);
    // The line telling why the last edit, undo or redo was refused for a
    // bound ("Not added: a drawing holds at most 250000 strokes"); empty when
    // there is none. Taking it empties it.
    std::string takeRefusal();

    // ---- Selection ----
    // Clamps the frame, stores it as current and moves the transport to its first tick.
    void setCurrentFrame(int frame);
    void setCurrentLayer(int layer);
    // The frame shown now: under the playhead while playing or scrubbing, else
    // the current frame.
    int displayedFrameIndex() const;
    int currentLayerIndex() const;
    float canvasAspect() const;
    int canvasPixelWidth() const;
    int canvasPixelHeight() const;
    // The producer's own framebuffer on the "reference" inlet, or null.
    ofFbo* referenceFbo() const;
    void placeInlets();

    // ---- Pictures ----
    // The cache slot holding frame i's composite (drawn when missing).
    CompositeCacheEntry& frameComposite(int frame);
    // The same for showing: what a program frame may spend on drawing is
    // bounded (kDrawingWorkPerFrame, shared by everything the box draws for
    // showing in that frame), so a heavy composite is built over several
    // frames, bottom layers first, at least one layer a call, while the
    // program keeps drawing frames. The slot's nextLayer tells whether it is whole.
    CompositeCacheEntry& frameCompositeForShowing(int frame);
    // The slot showing frame i as it stands, with no further drawing when it
    // is there (filled in or not); otherwise as frameCompositeForShowing.
    CompositeCacheEntry& frameCompositeAsItStands(int frame);
    // The slot holding frame i's picture, whole or filling in, or null.
    CompositeCacheEntry* cachedComposite(int frame);
    // The picture to draw into the output for frame i: as
    // frameCompositeForShowing, except that a picture the output began for
    // another frame and has not finished is finished first.
    CompositeCacheEntry& compositeForOutput(int frame);
    // Work, in pixel-equivalents (see layerRasterWork), the box may spend on
    // pictures for showing in one program frame. Software GL on a busy
    // machine takes some 20-40 ms a million, so this keeps the paint box's
    // share of a frame under about 80 ms there (a few ms on a GPU). A layer
    // costing more than this still takes one frame of its own, unless its
    // strokes' shapes alone take more (celShapeWork): such a layer is drawn
    // in pieces, runs of its strokes' primitives, over as many program frames
    // as its strokes need, while the output keeps its last whole picture.
    static constexpr uint64_t kDrawingWorkPerFrame = 2ull << 20;
    // What is left of it in the current program frame.
    uint64_t drawingWorkLeft();
    // Draws frame i of a document into the target: each visible layer with
    // its blend mode and opacity; `overrideStrokes`, when given, stands for the
    // cel of `overrideLayer`. Answers the work it took.
    uint64_t compositeFrameLayers(ofFbo& target, const PaintDocument& doc, int frame, int overrideLayer,
                                  const PaintStrokeList* overrideStrokes);
    // Rasterises strokes in order over what the target holds.
    void renderCelStrokes(ofFbo& target, const PaintStrokeList& strokes);
    void renderStroke(ofFbo& target, const RKPaintStroke& stroke);
    // Where the layer being drawn in pieces stands: its index in the frame
    // (-1 when none is underway), its stroke, and of that stroke the pass and
    // the primitives of the pass drawn so far.
    struct PiecesProgress {
        int32_t layer = -1;
        size_t stroke = 0;
        int32_t pass = 0;
        size_t primitive = 0;
    };
    PiecesProgress layerInPiecesProgress() const;
    // The last step of render: the composite over the background into the output.
    void setCompositeUniforms(ofFbo& composite, float opacity);
    void loadCompositeShader();
    void ensureStrokeScratch(float width, float height);
    void ensureLayerScratch(float width, float height);
    // After a stroke commit: draws the strokes onto the frame's cached
    // composite when it showed the frame just before the edit and nothing
    // above or about the layer stops it; otherwise the next request recomposites.
    void appendStrokesToCachedComposite(int frame, int layer, const PaintStrokeList& strokes, uint64_t revisionBefore);
    // The un-premultiplied colour of the displayed frame at a canvas point
    // (the background where nothing is painted); false off the canvas.
    bool sampleColor(float x, float y, ofFloatColor& colour);
    // ---- Fill bucket (RKbox_paintFill.cpp) ----
    // Click fills flooded per cel drawing; later ones draw nothing (warned once).
    static constexpr int kMaxClickFillsPerCel = 64;
    // Floods the current cel from canvas point (x, y) (tolerance 0..1) and
    // commits the traced area as one bucket-region stroke of that colour; false
    // when nothing was committed (off the canvas, locked layer, no cel, nothing
    // flooded or traced).
    bool fillRegion(float x, float y, float tolerance, const ofFloatColor& colour);
    // Floods the target (bound by the caller, who is drawing a cel into it)
    // from the stroke's first point over what it holds, and draws the stroke's
    // colour there (or cuts it out for an erasing stroke).
    void renderClickFill(ofFbo& target, const RKPaintStroke& stroke);

    // ---- Exports (RKbox_paintExport.cpp) ----
    // The first and last frame to export: all of them, or those showing between
    // the transport's IN and OUT.
    void exportFrameRange(bool rangeOnly, int& first, int& last) const;
    // Frame i rendered at `multiplier` (0.05..8) over the background, straight
    // alpha, RGBA rows from the top. False without frames or a usable readback,
    // or when the frame would pass kPaintMaxExportFrameBytes.
    bool renderFrameToPixels(int frame, ofPixels& pixels, float multiplier);
    // The same for frame i of another document (a copy of this box's kept
    // by an export), always composited afresh at the export size.
    bool renderFrameToPixels(const PaintDocument& doc, int frame, ofPixels& pixels, float multiplier);
    // Each writes through a temporary file renamed over the target, so a
    // failure leaves an existing file as it was; encoding and writing run on a
    // worker thread while the next frame renders. Each returns once the files
    // are written (the paint editor runs its exports in steps instead, through
    // PaintExportJob). False with a logged reason.
    bool exportPngFrame(const std::string& path, float multiplier);
    bool exportPngSequence(const std::string& folder, const std::string& baseName, float multiplier, bool rangeOnly);
    bool exportGif(const std::string& path, float multiplier, bool rangeOnly);
    // Columns below 1: ceil(sqrt(frames)).
    bool exportSpriteSheet(const std::string& path, float multiplier, bool rangeOnly, int columns);

    // Warms the composite cache for a frame, within the frame's drawing budget.
    void prepareFrameComposite(int frame);
    // Brings frame i's timeline thumbnail up to date, unless the frame's
    // drawing budget is spent (then it waits for a later frame).
    void updateFrameThumbnail(int frame);
    // Every composite and thumbnail slot invalid, frame id -1.
    void invalidateRenderCaches();
    // Composite slots usable at the current canvas size under the byte budget.
    size_t compositeSlotLimit() const;
    // (Re)allocates one of the box's framebuffers under the process GPU-memory
    // budget (as paint scratch): nothing when it already has that size and
    // form; otherwise the old one is released first, and when the budget
    // refuses the new one the framebuffer stays unallocated and the refusal is
    // logged once (until a later allocation succeeds). `role` names it in the
    // message. True when the framebuffer is allocated at that size on return.
    bool allocatePaintFramebuffer(ofFbo& fbo, GpuMemoryReservation& memory, int width, int height, int samples,
                                  bool stencil, const char* role);
    static void releasePaintFramebuffer(ofFbo& fbo, GpuMemoryReservation& memory);
    // The last refusal logged by allocatePaintFramebuffer; empty after a
    // success. The node shows a note while it stands.
    const std::string& paintMemoryRefusal() const { return lastMemoryRefusal; }

    // ---- Drawing for the editor (each restores the style it found) ----
    void drawFrameComposite(int frame, float x, float y, float w, float h, const ofColor& tint);
    void drawFrameWithCelOverride(int frame, int layer, const PaintStrokeList& strokes, float x, float y, float w,
                                  float h, const ofColor& tint);
    void drawFrameThumbnail(int frame, const ofRectangle& rect);
    // One stroke in the current colour into a screen rectangle standing for
    // the canvas (soft edge in 16 passes for soft brush and eraser strokes).
    void drawStrokeInRect(const RKPaintStroke& stroke, float x, float y, float w, float h);

    // ---- Fields ----
    RKPaintStroke liveStroke;
    bool liveStrokeActive = false;
    PaintDocument document;
    MediaTransport transport;
    // Playback position in ticks; the transport's position is this / ticks.
    float tickPosition = 0.0f;
    // Elapsed seconds at the previous update.
    double lastUpdateTime = 0.0;
    PaintHistory history;
    std::vector<CompositeCacheEntry> compositeCache;
    uint64_t compositeUseClock = 0;
    // One stroke's white coverage, with a stencil buffer for clips.
    ofFbo strokeScratchFbo;
    // One layer's strokes before compositing.
    ofFbo layerScratchFbo;
    // The displayed composite with liveStroke on top.
    ofFbo liveOverlayFbo;
    // drawFrameWithCelOverride's picture.
    ofFbo previewFbo;
    ofShader compositeShader;
    bool compositeShaderLinked = false;
    bool compositeShaderTried = false;
    ofFbo exportFbo;
    // Slot i belongs to frame i (lastUse unused).
    std::vector<CompositeCacheEntry> thumbnailCache;
    ofPixels readbackPixels;
    std::vector<uint8_t> fillMask;
    ofPixels clickFillPixels;
    ofTexture clickFillTexture;
    // The cel a bucket fill floods, drawn without multisampling: the flood
    // wants hard edges, and a single-sample picture clears and reads back
    // several times faster than the layer scratch.
    ofFbo fillScratchFbo;
    // The read-back of the cel the last bucket fill flooded, kept until the
    // cel's strokes or the canvas size change: fills in a row on one cel (and
    // a fill undone and tried again) flood it without drawing it again.
    struct FillCelPicture {
        bool valid = false;
        uint64_t fingerprint = 0;
        ofPixels pixels;
    };
    FillCelPicture fillCelPicture;
    bool clickFillLimitWarned = false;
    // Budget shares of the framebuffers above (the composite and thumbnail
    // slots hold their own).
    GpuMemoryReservation strokeScratchMemory;
    GpuMemoryReservation layerScratchMemory;
    GpuMemoryReservation liveOverlayMemory;
    GpuMemoryReservation previewMemory;
    GpuMemoryReservation exportMemory;
    GpuMemoryReservation fillScratchMemory;

private:
    std::string lastMemoryRefusal;
    // Counts the box in the budget's refused pictures while lastMemoryRefusal stands.
    GpuMemoryRefusalMark memoryRefusalMark;
    // See takeRefusal.
    std::string boundRefusal;
    // Applies a command and, when it fits the bounds and applied, pushes it
    // (or adds it to the open edit group). True when applied.
    bool commitEdit(const PaintEditCommand& command);
    // Whether applying the command (`forward`) or reverting it fits every
    // bound; when not, keeps "<refused>: <why>" for takeRefusal and logs it.
    bool fitsBounds(const PaintEditCommand& command, bool forward, const char* refused);
    // Counts the frames before `frame` in ticks.
    float ticksBefore(int frame) const;
    // Stencil references for passes drawn straight into a target with a
    // stencil buffer: each pass takes a value not yet in the buffer. The
    // values live in the bits filled shapes count in (kPassBits), which a fill
    // leaves zero and no pass takes, and the bits are cleared once every value
    // has been used (and before the first pass). The top bit is left to
    // whoever else keeps marks in the stencil.
    struct StencilPasses {
        static constexpr uint8_t kPassBits = 0x7F;
        // Starts used up, so that the first pass clears.
        uint8_t ref = kPassBits;
        uint8_t next();
    };
    // What one call may still draw: each piece of drawing is taken from
    // `left` (down to nothing) while it fits; the first piece of a call is
    // always taken, so that every call moves on.
    struct DrawAllowance {
        uint64_t left = UINT64_MAX;
        bool progressed = false;
        bool take(uint64_t work);
    };
    // Where the drawing of a cel stands (see rasterCelStrokes). A fresh
    // cursor starts at the first stroke.
    struct CelRasterCursor {
        // Strokes before this one are drawn.
        size_t stroke = 0;
        // Of that stroke: passes drawn whole, and primitives of the current
        // pass drawn (see PassPrimitives in PaintStrokeRaster.cpp).
        int32_t pass = 0;
        size_t primitive = 0;
        // The stroke's drawing has begun (its scratch cleared); the current
        // pass has begun (its cost taken, its stencil value in passValue).
        bool strokeBegun = false;
        bool passBegun = false;
        uint8_t passValue = 0;
        StencilPasses stencil;
        int32_t clickFills = 0;
        // The run the current stroke draws at `runResolution` (thinned when
        // long); kept between pieces, as thinning a long run is costly.
        size_t runStroke = SIZE_MAX;
        int32_t runResolution = -1;
        bool runThinned = false;
        PaintPointRun thinned;
        const PaintPointRun& drawnRun(const RKPaintStroke& stroke, int resolution, float width, float height);
        // To the next stroke.
        void nextStroke();
    };
    // Draws the strokes from the cursor on over what the target holds (not
    // bound by the caller), piece by piece while the allowance lasts. True
    // when the list is done; otherwise the multisampled picture is left
    // unresolved and the next call goes on from the cursor, over the same
    // target, scratch and stencil as they were left.
    bool rasterCelStrokes(ofFbo& target, const PaintStrokeList& strokes, CelRasterCursor& cursor,
                          DrawAllowance& allowance);
    // One stroke of a cel, which takes `path` (not a plain run or a click
    // fill), onto the framebuffer being drawn into, from the cursor on. True
    // when done.
    bool rasterStrokePieces(float width, float height, const RKPaintStroke& stroke, StrokeRasterPath path,
                            int32_t samples, CelRasterCursor& cursor, DrawAllowance& allowance);

    // The one layer drawn in pieces over several program frames. Between its
    // pieces its picture and its stroke's coverage wait in framebuffers of
    // its own, so that the drawing done meanwhile (other pictures,
    // thumbnails, the live stroke) takes the box's scratch framebuffers
    // without disturbing them: a piece swaps them in, draws and swaps them out.
    struct LayerInPieces {
        // The picture it belongs to, as it was when begun; null when none.
        const CompositeCacheEntry* slot = nullptr;
        uint64_t buildStamp = 0;
        int32_t layer = -1;
        // The layer scratch has been cleared for it.
        bool begun = false;
        CelRasterCursor cursor;
        // The cel with the halves of cut strokes joined (when it had clips).
        bool useJoined = false;
        PaintStrokeList joined;
        // Program frame of the last piece.
        uint64_t lastFrame = 0;
        ofFbo layerFbo;
        GpuMemoryReservation layerMemory;
        ofFbo strokeFbo;
        GpuMemoryReservation strokeMemory;
    };
    LayerInPieces inPieces;
    enum class PiecesOutcome { Done, Underway, Waiting };
    // Draws pieces of layer `layer` of the slot's picture while the allowance
    // lasts, beginning the layer when it is not the one underway. Waiting:
    // another picture's layer is underway and still moving on. Done: the
    // layer's picture is whole in inPieces.layerFbo.
    PiecesOutcome drawLayerPieces(const CompositeCacheEntry& slot, int layer, const PaintStrokeList& strokes,
                                  float width, float height, DrawAllowance& allowance);
    bool isLayerInPieces(const CompositeCacheEntry& slot, int layer) const;
    // Gives the box its scratch framebuffers back after the last piece.
    void finishLayerInPieces();
    // Forgets the layer underway and frees its framebuffers.
    void dropLayerInPieces();
    void swapInPiecesFramebuffers();

    // Composites layers of frame i from `firstLayer` on into the bound-free
    // target (not cleared), taking what each layer costs from `budget` and
    // stopping early once it is spent (after at least one layer, or one piece
    // of a layer drawn in pieces); answers the next layer to do, or -1 when
    // done. With a slot, a layer whose strokes take more than a program
    // frame's budget is drawn in pieces when `inPieces` allows (the showing
    // path) or already underway.
    int compositeLayersFrom(ofFbo& target, const PaintDocument& doc, int frame, int firstLayer, int overrideLayer,
                            const PaintStrokeList* overrideStrokes, uint64_t& budget,
                            const CompositeCacheEntry* slot = nullptr, bool piecesAllowed = false);
    CompositeCacheEntry& frameCompositeWithin(int frame, uint64_t& budget, bool piecesAllowed);
    // Takes `work` from the current frame's drawing budget (down to nothing).
    void spendDrawingWork(uint64_t work);
    uint64_t drawingWorkLeft_ = kDrawingWorkPerFrame;
    uint64_t drawingWorkFrame_ = UINT64_MAX;

    int32_t editGroupDepth = 0;
    PaintEditCommand editGroup;

    // What the output shows, so that an unchanged picture is not drawn again.
    struct PresentStamp {
        const CompositeCacheEntry* slot = nullptr;
        int32_t frameId = -1;
        uint64_t frameRevision = 0;
        float opacity = 0.0f;
        ofFloatColor background;
        unsigned int outputTexture = 0;
        float outputWidth = 0.0f;
        float outputHeight = 0.0f;
        bool matches(const PresentStamp& other) const;
    };
    PresentStamp presented;
    // The output holds a whole picture (kept while the next one fills in).
    bool outputHoldsWhole = false;
    // Id of the frame whose picture the output began and has not finished; -1 for none.
    int32_t outputBuildingFrameId = -1;
    bool presentedValid = false;
};

// ---- Stroke primitives (PaintStrokeRaster.cpp) ----

// A stroke's filled shape in the current colour and blending, points mapped
// to (x * width, y * height): nothing for an empty stroke or a selection
// outline; pen and bucket strokes as a filled path; otherwise a quad per
// segment and a disc at every point, radius max(0.5, width * size) * w.
void drawStrokeGeometry(const RKPaintStroke& stroke, float width, float height);
// The run drawStrokeGeometry draws for a brush-like stroke on a width x height
// target: `points` itself up to 256 points (and within the budget); longer
// runs thinned to a quarter pixel in `thinned` (then coarser, then sampled
// evenly, until they fit the budget), first and last points kept.
const PaintPointRun& strokeRunForDrawing(const PaintPointRun& points, float width, float height, int resolution,
                                         PaintPointRun& thinned);
// The same triangles appended to a mesh, each vertex coloured when `colour` is
// given; nothing for pen and bucket strokes, whose fill draws through the
// stencil buffer of the target (drawStrokeGeometry).
void appendStrokeGeometry(ofMesh& mesh, const RKPaintStroke& stroke, float width, float height,
                          const ofFloatColor* colour);
// A pen shape (non-zero winding) or bucket region (odd winding, contours as
// further outlines) as a filled path in pixels.
ofPath buildFillPath(const RKPaintStroke& stroke, float width, float height);
// The stroke's main run, scaled, as one closed sub-path; nothing below 3 points.
void appendPointRunToPath(ofPath& path, float sx, float sy, const RKPaintStroke& stroke);
// Writes the stroke's usable clips (more than 2 points, at most 255) into the
// bound framebuffer's stencil and leaves the stencil test on so that later
// drawing lands only where every clip keeps the pixel. False, GL untouched,
// without usable clips. The caller turns the test off afterwards.
bool beginStrokeClipStencil(const RKPaintStroke& stroke, float width, float height);
