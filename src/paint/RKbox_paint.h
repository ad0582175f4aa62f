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
// document, a cached picture is never taken for another state of its frame.
// The cache holds up to eight canvas-sized composites, fewer when they would
// pass kCompositeCacheBudgetBytes.
//
// Every picture shown (the output, the editor's page and onion skins, the
// timeline's thumbnails) is whole: until the new picture of a frame is whole,
// the last whole one is shown. What a program frame may draw for showing is
// bounded by a time allowance shared by every paint box
// (PaintDrawingAllowance.h); a picture too heavy for it is drawn over several
// program frames in a framebuffer of its own, on a copy of the shown picture
// when strokes were only added on top of it since, else from empty, and takes
// the shown one's place once whole. Strokes committed since the shown picture
// are drawn over it, as the stroke being drawn is, until then.
//
// Files: RKbox_paint.cpp (lifecycle, transport, XML, copy), RKbox_paintEdits.cpp
// (editing operations, undo), RKbox_paintRender.cpp (the output, the strokes
// shown on top, the editor's drawing, the eyedropper), RKbox_paintPictures.cpp
// (the composite cache, pictures drawn over several frames, layers in pieces,
// thumbnails), PaintStrokeRaster.cpp (strokes into framebuffers),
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

// One whole picture of a frame.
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
    // Renewed each time the framebuffer takes a new picture, from one counter
    // for every box: two entries, or one entry at two times, with the same
    // stamp hold the same picture (frame ids and revisions repeat across
    // documents and loads). 0: never drawn.
    uint64_t pictureStamp = 0;
    void renewPictureStamp();
};

// Strokes committed to a frame in one edit (a stroke and its mirrors).
struct CommittedStrokes {
    // The frame's revision before and after the edit.
    uint64_t revisionBefore = 0;
    uint64_t revisionAfter = 0;
    int32_t layer = 0;
    // The strokes could be laid over a picture of the frame as it was
    // before: their layer is visible, normal, opaque, not a background layer,
    // with nothing visible above it in that frame, and they neither erase nor
    // flood.
    bool onTopOfLayers = false;
    PaintStrokeList strokes;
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
    // The cache slot holding frame i's whole, current picture, drawn at once
    // when missing (for the eyedropper and the exports, which need it now).
    CompositeCacheEntry& frameComposite(int frame);
    // The picture to show for frame i: its current one when it is whole or
    // becomes whole within this program frame's allowance, else its last
    // whole one (null when it never had one), while the new one is drawn on.
    // Pictures are drawn over several frames one at a time: a frame asked
    // for while another one's picture is underway (and asked for in the last
    // program frame) waits, except that the output's frame goes first.
    const CompositeCacheEntry* frameCompositeForShowing(int frame, bool forOutput = false);
    // The picture shown for frame i as it stands, with no drawing: current or
    // the last whole one, or null.
    const CompositeCacheEntry* frameCompositeAsItStands(int frame);
    // The slot holding frame i's current whole picture, or null.
    CompositeCacheEntry* cachedComposite(int frame);
    // The picture the output shows for frame i: as frameCompositeForShowing,
    // except that a picture the output began for another frame is finished
    // first (a document too heavy to play at its rate skips frames, showing
    // whole ones). Null when there is none to show yet.
    const CompositeCacheEntry* compositeForOutput(int frame);
    // The strokes committed to frame i that its shown picture (`shown`, null
    // for none) does not hold yet, edit by edit; empty when the edits since
    // were not all stroke commits.
    std::vector<const CommittedStrokes*> strokesOnTop(int frame, const CompositeCacheEntry* shown);
    // How far the new picture of the output's frame has come, 0..1; -1 when
    // the output's frame has its current picture or none is underway.
    float outputDrawingProgress() const;
    // The node's status while the output's picture is being drawn ("drawing
    // 45%"), once it has taken kDrawingStatusAfterFrames program frames;
    // empty otherwise.
    std::string drawingStatusText() const;
    static constexpr uint64_t kDrawingStatusAfterFrames = 15;
    // A picture is being drawn over several program frames for the frames
    // (`thumbnail` false) or for the thumbnails.
    bool pictureUnderway(bool thumbnail = false) const;
    // Draws frame i of a document into the target at once: each visible layer
    // with its blend mode and opacity; `overrideStrokes`, when given, stands
    // for the cel of `overrideLayer`. Answers the work it took.
    uint64_t compositeFrameLayers(ofFbo& target, const PaintDocument& doc, int frame, int overrideLayer,
                                  const PaintStrokeList* overrideStrokes);
    // Rasterises strokes in order over what the target holds.
    void renderCelStrokes(ofFbo& target, const PaintStrokeList& strokes);
    void renderStroke(ofFbo& target, const RKPaintStroke& stroke);
    // Where the layer being drawn in pieces for the frames' picture stands:
    // its pass (-1 when none is underway; the document's layers, then the
    // groups of strokes added on top), its stroke, and of that stroke the
    // pass and the primitives of the pass drawn so far.
    struct PiecesProgress {
        int32_t layer = -1;
        size_t stroke = 0;
        int32_t pass = 0;
        size_t primitive = 0;
    };
    PiecesProgress layerInPiecesProgress() const;
    // The last step of render: the composite over the background into the output.
    void setCompositeUniforms(const ofFbo& composite, float opacity);
    void loadCompositeShader();
    void ensureStrokeScratch(float width, float height);
    void ensureLayerScratch(float width, float height);
    // After a stroke commit: the strokes are kept to be shown on top of the
    // frame's shown picture until a picture holding them is whole. When they
    // can lie over the picture before the edit, they go onto it at once when
    // it is the cached one and they fit a program frame's allowance, else
    // onto the picture underway for the frame, if any; otherwise the next
    // request draws the picture anew.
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

    // Warms the composite cache for a frame, within the frame's drawing allowance.
    void prepareFrameComposite(int frame);
    // Brings frame i's timeline thumbnail up to date: scaled from the frame's
    // current picture when there is one, else drawn at once when it fits the
    // program frame's allowance, else drawn over several frames (one
    // thumbnail at a time) while the last one stays.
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
    // The frame's shown picture with the strokes committed on top of it,
    // those drawn as the stroke being drawn is (tinted as the picture is).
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
    // The output's shown picture with the strokes committed since on top
    // (see strokesOnTop), made again only when either changes.
    ofFbo committedOverlayFbo;
    // drawFrameWithCelOverride's picture.
    ofFbo previewFbo;
    ofShader compositeShader;
    bool compositeShaderLinked = false;
    bool compositeShaderTried = false;
    // Scales a frame's picture down to its thumbnail, each thumbnail pixel the
    // mean of the picture's pixels under it.
    ofShader thumbnailShader;
    bool thumbnailShaderLinked = false;
    bool thumbnailShaderTried = false;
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
    GpuMemoryReservation committedOverlayMemory;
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
    // `left` (down to nothing) while it fits; the first piece is always taken
    // unless `progressed` says one was taken already, so that every picture
    // underway moves on each program frame.
    struct DrawAllowance {
        uint64_t left = UINT64_MAX;
        bool progressed = false;
        // Everything taken, the first piece's overshoot included.
        uint64_t spent = 0;
        bool take(uint64_t work);
        // Takes it whether it fits or not.
        void charge(uint64_t work);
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
        // A joined stroke of the cel being drawn (see joinSplitFragments),
        // made for the stroke `joinedOf` and kept while it is drawn.
        size_t joinedOf = SIZE_MAX;
        RKPaintStroke joinedCopy;
        // The stroke at the cursor, or null past the end.
        const RKPaintStroke* current(const PaintStrokeList& strokes, const std::vector<JoinedStroke>& joined);
        const PaintPointRun& drawnRun(const RKPaintStroke& stroke, int resolution, float width, float height);
        // To the next stroke.
        void nextStroke();
    };
    // Draws the strokes from the cursor on over what the target holds (not
    // bound by the caller), piece by piece while the allowance lasts. True
    // when the list is done; otherwise the multisampled picture is left
    // unresolved and the next call goes on from the cursor, over the same
    // target, scratch and stencil as they were left.
    // `joined`, when not empty, lists the cel with the halves of cut strokes
    // joined (joinSplitFragments) and is drawn in its place.
    bool rasterCelStrokes(ofFbo& target, const PaintStrokeList& strokes, const std::vector<JoinedStroke>& joined,
                          CelRasterCursor& cursor, DrawAllowance& allowance);
    // One stroke of a cel, which takes `path` (not a plain run or a click
    // fill), onto the framebuffer being drawn into, from the cursor on. True
    // when done.
    bool rasterStrokePieces(float width, float height, const RKPaintStroke& stroke, StrokeRasterPath path,
                            int32_t samples, CelRasterCursor& cursor, DrawAllowance& allowance);

    // A layer too heavy for one program frame, drawn in pieces over several.
    // Between its pieces its picture and its stroke's coverage wait in
    // framebuffers of its own, so that the drawing done meanwhile (other
    // pictures, the live stroke) takes the box's scratch framebuffers without
    // disturbing them: a piece swaps them in, draws and swaps them out.
    struct LayerInPieces {
        // The pass underway (a layer, or a group of strokes added on top,
        // counted after the layers); -1 when none.
        int32_t layer = -1;
        // The layer scratch has been cleared for it.
        bool begun = false;
        CelRasterCursor cursor;
        // The cel with the halves of cut strokes joined (empty when none were).
        std::vector<JoinedStroke> joined;
        ofFbo layerFbo;
        GpuMemoryReservation layerMemory;
        ofFbo strokeFbo;
        GpuMemoryReservation strokeMemory;
    };
    // A picture drawn over several program frames in a framebuffer of its
    // own, which takes the place of the frame's shown picture once whole.
    struct PictureBuild {
        bool active = false;
        bool thumbnail = false;
        int32_t frameId = -1;
        // The frame's revision the picture holds once whole.
        uint64_t revision = 0;
        ofFbo picture;
        GpuMemoryReservation memory;
        // The next layer to composite; the layer count once all are done.
        int32_t nextLayer = 0;
        // Strokes added on top after the layers, each group laid over as its
        // layer is, and the next group to draw.
        struct Added {
            int32_t layer = 0;
            PaintStrokeList strokes;
        };
        std::vector<Added> added;
        size_t nextAdded = 0;
        // Program frames in which it was last asked for and last drew.
        uint64_t lastAsked = 0;
        uint64_t lastPiece = UINT64_MAX;
        uint64_t started = 0;
        // The output asked for it.
        bool forOutput = false;
        // Estimated work of the whole picture and the work spent on it.
        uint64_t workTotal = 0;
        uint64_t workDone = 0;
        LayerInPieces pieces;
    };
    // Frame composites; thumbnails.
    PictureBuild frameBuild;
    PictureBuild thumbnailBuild;
    enum class PiecesOutcome { Done, Underway };
    // Draws pieces of pass `layer` (its strokes, at width x height) while the
    // allowance lasts, beginning the pass when it is not the one underway.
    // Done: the pass's picture is whole in pieces.layerFbo.
    PiecesOutcome drawLayerPieces(LayerInPieces& pieces, int layer, const PaintStrokeList& strokes, float width,
                                  float height, DrawAllowance& allowance);
    // Gives the box its scratch framebuffers back after the last piece.
    void finishLayerInPieces(LayerInPieces& pieces);
    // Forgets the layer underway and frees its framebuffers.
    void dropLayerInPieces(LayerInPieces& pieces);
    void swapInPiecesFramebuffers(LayerInPieces& pieces);
    // Drops a picture underway (keeping its framebuffer for the next one).
    void dropBuild(PictureBuild& build);
    // Begins a picture of frame i at width x height: on a copy of `base`
    // with `added` on top when given, else from empty. False when its
    // framebuffer could not be had.
    bool beginBuild(PictureBuild& build, int frame, int width, int height, const CompositeCacheEntry* base,
                    std::vector<PictureBuild::Added> added);
    // Draws the picture on within the program frame's allowance; true once whole.
    bool advanceBuild(PictureBuild& build, int frame, bool unbounded = false);
    // Composites what is left of the picture from where it stands.
    bool drawBuildPasses(PictureBuild& build, int frame, DrawAllowance& allowance);
    // Puts a whole frame picture into the cache in place of the frame's
    // older ones and answers its slot.
    CompositeCacheEntry& finishFrameBuild();
    // Begins the frame picture of frame i, on the shown one when only
    // strokes on top were committed since.
    bool beginFrameBuild(int frame);
    // A slot to put a new picture in: a free one, else the least recently used.
    CompositeCacheEntry& pickCompositeSlot();
    // The newest whole picture of a frame id, or null.
    CompositeCacheEntry* lastWholeComposite(int32_t frameId);
    // Makes sure the cache has its slots and gives back those past the budget.
    void prepareCompositeSlots();
    // The estimated work of a picture of frame i at width x height from layer
    // `firstLayer` on, with `added` after.
    uint64_t pictureWork(int frame, int firstLayer, const std::vector<PictureBuild::Added>& added, float width,
                         float height) const;
    // What drawing a frame's thumbnail at once takes, kept per frame while
    // the frame and the thumbnail's height stay.
    struct ThumbnailEstimate {
        int32_t frameId = -1;
        uint64_t revision = 0;
        int32_t height = 0;
        uint64_t work = 0;
    };
    std::vector<ThumbnailEstimate> thumbnailEstimates;
    // Frame i's current picture scaled down into a thumbnail slot.
    void scaleIntoThumbnail(const CompositeCacheEntry& picture, CompositeCacheEntry& thumbnail, int width, int height);
    void loadThumbnailShader();

    // Strokes committed to one frame since a picture of it, edit by edit.
    struct FrameCommits {
        int32_t frameId = -1;
        std::vector<CommittedStrokes> edits;
        // The revision an undo of the last commit gave the frame (0 for
        // none): the frame then holds what the edits kept describe.
        uint64_t undoneTo = 0;
        // The frame at `revision` holds what the edits describe.
        bool describes(uint64_t revision) const {
            return !edits.empty() && (edits.back().revisionAfter == revision || undoneTo == revision);
        }
    };
    std::vector<FrameCommits> commits;
    // Commits of a frame, null when none are kept or when the frame's
    // revision moved on by anything but them (then they are forgotten).
    FrameCommits* commitsOf(int frame);
    // An undo of a stroke took frame `frame` from `revisionBefore`: the
    // commits kept follow it, so that what is drawn on top of a picture still
    // underway stays what the frame holds.
    void commitsFollowUndo(int frame, uint64_t revisionBefore);
    // A stroke-inserting edit (drawn, or redone) took its frame from
    // `revisionBefore`: the stroke and its mirrors are committed to the
    // frame's pictures. Other edits are left to the pictures' rebuild.
    void strokesInserted(const PaintEditCommand& command, uint64_t revisionBefore);
    // Draws committed strokes onto the bound target of width x height, as the
    // output draws the stroke being drawn (hard-edged, above all layers).
    void drawStrokesAsLive(const std::vector<const RKPaintStroke*>& strokes, float width, float height);
    // What committedOverlayFbo holds: the picture's stamp (0 for none) and the
    // edits drawn on it, by the revision after the last one.
    struct CommittedOverlay {
        uint64_t pictureStamp = 0;
        int32_t frameId = -1;
        uint64_t drawnUpTo = 0;
        bool valid = false;
    };
    CommittedOverlay committedOverlay;
    // The output's picture with the committed strokes on top, or the picture
    // itself when there are none.
    const ofFbo* outputPictureWithCommits(const CompositeCacheEntry* picture,
                                          const std::vector<const CommittedStrokes*>& onTop);

    // Takes the work from the program frame's allowance.
    void spendDrawingWork(uint64_t work);

    int32_t editGroupDepth = 0;
    PaintEditCommand editGroup;

    // What the output shows, so that an unchanged picture is not drawn again.
    struct PresentStamp {
        uint64_t pictureStamp = 0;
        int32_t frameId = -1;
        uint64_t frameRevision = 0;
        // The revision after the last committed edit drawn on top; 0 for none.
        uint64_t onTopRevision = 0;
        float opacity = 0.0f;
        ofFloatColor background;
        unsigned int outputTexture = 0;
        float outputWidth = 0.0f;
        float outputHeight = 0.0f;
        bool matches(const PresentStamp& other) const;
    };
    PresentStamp presented;
    // The output holds a whole picture (kept while the next one is drawn).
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
