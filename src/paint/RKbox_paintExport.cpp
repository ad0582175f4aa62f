// Paint exports: frames rendered again at the chosen size on the main thread,
// put over the background, and handed through a PaintExportJob to a
// PaintExportWriter that encodes and writes them on its own thread.
#include <algorithm>
#include <cmath>
#include <memory>

#include "paint/PaintExport.h"
#include "paint/PaintExportJob.h"
#include "paint/PaintGlState.h"
#include "paint/PaintStrokeOps.h"
#include "paint/RKbox_paint.h"
#include "platform/files.h"
#include "platform/log.h"

namespace {

// Background under a premultiplied pixel, then straight alpha.
void flattenOverBackground(ofPixels& pixels, const ofFloatColor& background) {
    // A background alpha that is not finite counts as 0, which leaves the picture's own
    // transparency in the export.
    const float ba = std::isfinite(background.a) ? std::clamp(background.a, 0.0f, 1.0f) : 0.0f;
    const float bc[3] = {background.r, background.g, background.b};
    uint8_t* p = pixels.getData();
    const size_t channels = size_t(pixels.getNumChannels());
    const size_t count = size_t(pixels.getWidth()) * size_t(pixels.getHeight());
    for (size_t i = 0; i < count; ++i, p += channels) {
        // Places the background beneath the pixel. Premultiplied (128, 0, 0, 128) over opaque
        // white has f = 127/255 and outA = 1, which gives red 1.0 and green 127/255, so (255, 127,
        // 127, 255).
        const float a = float(p[3]) / 255.0f;
        const float f = 1.0f - a;
        const float outA = f * ba + a;
        for (int c = 0; c < 3; ++c) {
            // Dividing by outA turns the premultiplied sum into straight colour. Where almost
            // nothing is visible the colour is set to black, which avoids dividing by zero.
            const float v = outA > 0.0005f ? (ba * bc[c] * f + float(p[c]) / 255.0f) / outA : 0.0f;
            p[c] = uint8_t(unitToByte(v));
        }
        p[3] = uint8_t(unitToByte(outA));
    }
}

}  // namespace

// Gives an inclusive range of frames. The transport range is a fraction of the ticks, not of the
// frames, so it is converted to ticks first and then looked up.
void RKbox_paint::exportFrameRange(bool rangeOnly, int& first, int& last) const {
    const int n = int(document.frames.size());
    const int lastIndex = std::max(n - 1, 0);
    // An empty document yields 0 to 0, which is no valid frame; the export methods return before
    // calling when there are no frames.
    if (!rangeOnly || n == 0) {
        first = 0;
        last = lastIndex;
        return;
    }
    const int total = document.tickCount();
    const float in = std::isfinite(transport.rangein) ? std::clamp(transport.rangein, 0.0f, 1.0f) : 0.0f;
    // The end is limited from below by the start, so a reversed range shrinks to a point instead
    // of running backwards.
    const float out = std::isfinite(transport.rangeout) ? std::clamp(transport.rangeout, in, 1.0f) : 1.0f;
    first = document.frameAtTick(int(std::floor(double(total) * double(in))));
    // The end is exclusive, hence the minus one: with 8 ticks and a range of 0.25 to 0.5, the
    // ticks are 2 to 3. The lower limit of 0 covers a range end of 0.
    last = document.frameAtTick(int(std::max(std::ceil(double(total) * double(out)) - 1.0, 0.0)));
    first = std::clamp(first, 0, lastIndex);
    // With both ends at 0.5 of 8 ticks, the start is tick 4 and the end tick 3. Raising last to
    // first still exports one frame.
    last = std::clamp(std::max(first, last), 0, lastIndex);
}

bool RKbox_paint::renderFrameToPixels(int frame, ofPixels& pixels, float multiplier) {
    return renderFrameToPixels(document, frame, pixels, multiplier);
}

bool RKbox_paint::renderFrameToPixels(const PaintDocument& doc, int frame, ofPixels& pixels, float multiplier) {
    if (doc.frames.empty()) return false;
    ScopedPaintState state;
    const float m = clampExportMultiplier(multiplier);
    // An index out of range renders the nearest end frame instead of failing.
    const int index = std::clamp(frame, 0, int(doc.frames.size()) - 1);
    const ofFbo* source = nullptr;
    // The cached composites show this box's own document at canvas size.
    if (std::fabs(m - 1.0f) > 0.0005f || &doc != &document) {
        const int w = exportSide(doc.canvasWidth, m);
        const int h = exportSide(doc.canvasHeight, m);
        // The size is checked before the framebuffer is allocated, so a refused size costs no
        // graphics memory.
        if (!paintExportSizeError(PaintExportKind::PngFrame, 1, w, h, 0).empty()) return false;
        allocatePaintFramebuffer(exportFbo, exportMemory, w, h, 0, false, "export picture");
        if (!exportFbo.isAllocated()) return false;
        compositeFrameLayers(exportFbo, doc, index, -1, nullptr);
        source = &exportFbo;
    } else {
        // At a multiplier of 1 the composite kept for this frame is read directly, without drawing
        // the layers again.
        source = &frameComposite(index).framebuffer;
    }
    if (!source->isAllocated()) return false;
    source->readToPixels(pixels);
    // Flattening needs an alpha channel, so a readback with fewer than four channels fails here.
    if (!pixels.isAllocated() || pixels.getNumChannels() < 4) return false;
    if (pixels.getNumChannels() != 4) pixels = pixels.convertedTo(4);
    // Changes only the copy in pixels; the framebuffer it came from keeps its premultiplied
    // content for later use.
    flattenOverBackground(pixels, doc.background);
    return true;
}

namespace {

// The whole export at once, for callers that wait for it.
bool runExport(RKbox_paint& box, const PaintExportPlan& plan, int first, int last, float multiplier) {
    std::string error;
    std::unique_ptr<PaintExportJob> job = PaintExportJob::start(box, plan, first, last, multiplier, false, error);
    // A job that could not start and a job that ended in an error both reach the warning below
    // with their text in error.
    if (job) {
        // Offers the job the full frame count at each step and blocks the caller until its status
        // is no longer Running.
        while (job->step(box, job->frameCount(), true) == PaintExportJob::Status::Running) {
        }
        if (job->status() == PaintExportJob::Status::Done) return true;
        error = job->error();
    }
    // A text that begins with "refused" is logged as it stands; any other gets "failed: " in
    // front.
    ofLogWarning("RKbox_paint") << box.nombre << ": export " << (error.rfind("refused", 0) == 0 ? "" : "failed: ")
                                << error;
    return false;
}

}  // namespace

bool RKbox_paint::exportPngFrame(const std::string& path, float multiplier) {
    if (document.frames.empty() || path.empty()) return false;
    // Exports the frame being displayed, which is asked for separately from the document's current
    // frame. It serves as both first and last.
    const int frame = displayedFrameIndex();
    PaintExportPlan plan;
    plan.kind = PaintExportKind::PngFrame;
    plan.path = path;
    return runExport(*this, plan, frame, frame, multiplier);
}

bool RKbox_paint::exportPngSequence(const std::string& folder, const std::string& baseName, float multiplier,
                                    bool rangeOnly) {
    if (folder.empty() || document.frames.empty()) return false;
    // The folder is made before any frame is rendered, so an unusable path fails early.
    if (!ofDirectory::doesDirectoryExist(folder, false) && !ofDirectory::createDirectory(folder, false, true)) {
        ofLogWarning("RKbox_paint") << nombre << ": export failed: cannot create " << folder;
        return false;
    }
    int first = 0, last = 0;
    exportFrameRange(rangeOnly, first, last);
    PaintExportPlan plan;
    plan.kind = PaintExportKind::PngSequence;
    plan.path = folder;
    plan.baseName = baseName;
    return runExport(*this, plan, first, last, multiplier);
}

bool RKbox_paint::exportGif(const std::string& path, float multiplier, bool rangeOnly) {
    if (document.frames.empty() || path.empty()) return false;
    int first = 0, last = 0;
    exportFrameRange(rangeOnly, first, last);
    PaintExportPlan plan;
    plan.kind = PaintExportKind::Gif;
    plan.path = path;
    return runExport(*this, plan, first, last, multiplier);
}

bool RKbox_paint::exportSpriteSheet(const std::string& path, float multiplier, bool rangeOnly, int columns) {
    if (document.frames.empty() || path.empty()) return false;
    int first = 0, last = 0;
    exportFrameRange(rangeOnly, first, last);
    PaintExportPlan plan;
    plan.kind = PaintExportKind::SpriteSheet;
    plan.path = path;
    // The column count goes into the plan as given; no limit is applied here.
    plan.columns = columns;
    return runExport(*this, plan, first, last, multiplier);
}
