// The paint editor's exports: the file dialog runs on a worker thread; once it
// answers, the export runs in steps of a few frames per program frame
// (stepPaintExport), so that the program keeps drawing while it is written,
// its progress shows on the panel, and Escape cancels it.
#include <memory>
#include <string>

#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "paint/PaintExport.h"
#include "paint/PaintExportJob.h"
#include "paint/RKbox_paint.h"
#include "paint/editor/PaintEditor.h"
#include "paint/editor/PaintExportSession.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/time.h"

namespace {

// Frames one program frame may render for an export, and the time after
// which it renders no further one (at least one frame is rendered whenever the
// writer has room, so an export always moves on).
constexpr int kExportFramesPerStep = 4;
constexpr uint64_t kExportStepNanos = 12'000'000;

}  // namespace

bool RKboxgroup::exportPaint(int kind) {
    RKbox_paint* box = editedPaintBox();
    if (!box) return false;
    const PaintEditor& e = paintEditor;
    if (isPaintTextEntryActive() || e.helpOpen) return true;
    // One system dialog at a time: the paint editor's own, or any other
    // panel's, still open or not yet answered.
    if (isPaintExportDialogOpen() || fileDialogOpen.load()) return true;
    // And one export at a time; one whose files are all written ends here,
    // without waiting for the next update.
    if (paintExport.job) stepPaintExport();
    if (paintExport.job) {
        ofLogNotice("RKboxgroup") << "paint: an export is still running";
        return true;
    }
    if (kind < 0 || kind > 3) kind = 0;
    // The export writes what was asked when the dialog opened, whatever the
    // options say by the time it answers.
    PaintExportRequest wanted;
    wanted.kind = kind;
    wanted.boxUid = box->uid;
    wanted.scale = e.exportScale;
    wanted.rangeOnly = e.exportRangeOnly;
    paintExport.openDialog(wanted, box->nombre);
    return true;
}

void RKboxgroup::pollPaintExportDialog() {
    PaintExportRequest request;
    std::string path;
    if (!paintExport.takeAnswer(request, path)) return;
    // The answer belongs to the box the dialog was opened for, and only while
    // the editor still works on it.
    RKbox_paint* box = dynamic_cast<RKbox_paint*>(findBoxByUid(request.boxUid));
    if (!box || box != editedPaintBox()) {
        ofLogWarning("RKboxgroup") << "paint: export not written: the box or its editor was closed";
        return;
    }
    PaintExportPlan plan;
    plan.kind = PaintExportKind(request.kind);
    plan.path = path;
    int first = 0, last = 0;
    switch (plan.kind) {
        case PaintExportKind::PngSequence:
            plan.baseName = "paint_frame";
            if (!ofDirectory::doesDirectoryExist(path, false) && !ofDirectory::createDirectory(path, false, true)) {
                ofLogWarning("RKbox_paint") << box->nombre << ": export failed: cannot create " << path;
                ofLogWarning("RKboxgroup") << "paint: export failed";
                return;
            }
            box->exportFrameRange(request.rangeOnly, first, last);
            break;
        case PaintExportKind::Gif:
        case PaintExportKind::SpriteSheet: box->exportFrameRange(request.rangeOnly, first, last); break;
        case PaintExportKind::PngFrame: first = last = box->displayedFrameIndex(); break;
    }
    std::string error;
    // The export writes the drawing as it is now, whatever is drawn while it runs.
    paintExport.job = PaintExportJob::start(*box, plan, first, last, request.scale, true, error);
    if (!paintExport.job) {
        ofLogWarning("RKbox_paint") << box->nombre << ": export " << (error.rfind("refused", 0) == 0 ? "" : "failed: ")
                                    << error;
        ofLogWarning("RKboxgroup") << "paint: export failed";
        return;
    }
    paintExport.boxUid = box->uid;
}

void RKboxgroup::stepPaintExport() {
    if (!paintExport.job) return;
    PaintExportJob& job = *paintExport.job;
    if (job.status() == PaintExportJob::Status::Cancelled) {
        // The writer drops the rest after the frame in its hands.
        if (job.finished()) paintExport.job.reset();
        return;
    }
    RKbox_paint* box = dynamic_cast<RKbox_paint*>(findBoxByUid(paintExport.boxUid));
    if (!box || box != editedPaintBox()) {
        job.cancel();
        ofLogWarning("RKboxgroup") << "paint: export cancelled: the box or its editor was closed";
        return;
    }
    const uint64_t start = ofGetMonotonicTimeNanos();
    PaintExportJob::Status status = PaintExportJob::Status::Running;
    for (int i = 0; i < kExportFramesPerStep && status == PaintExportJob::Status::Running; ++i) {
        if (i > 0 && ofGetMonotonicTimeNanos() - start > kExportStepNanos) break;
        status = job.step(*box, 1, false);
    }
    if (status == PaintExportJob::Status::Failed) {
        ofLogWarning("RKbox_paint") << box->nombre << ": export failed: " << job.error();
        ofLogWarning("RKboxgroup") << "paint: export failed";
    }
    if (status != PaintExportJob::Status::Running) paintExport.job.reset();
}

bool RKboxgroup::isPaintExportRunning() const {
    return paintExport.running();
}

void RKboxgroup::cancelPaintExport() {
    if (paintExport.cancel()) ofLogNotice("RKboxgroup") << "paint: export cancelled";
}
