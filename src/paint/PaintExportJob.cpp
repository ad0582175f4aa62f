/*
 * Checks an export request, then renders its frames in order and feeds them to the writer's
 * thread. start settles range and size and refuses oversized work before a writer exists. Repeated
 * calls to step move next_ towards last_, then close the writer and collect its result. Once
 * status_ leaves Running it stays put, so later calls to step or cancel change nothing.
 */
#include "paint/PaintExportJob.h"

#include <algorithm>

#include "paint/RKbox_paint.h"

std::unique_ptr<PaintExportJob> PaintExportJob::start(RKbox_paint& box, PaintExportPlan plan, int first, int last,
                                                      float multiplier, bool snapshot, std::string& error) {
    const PaintDocument& doc = box.document;
    if (doc.frames.empty()) {
        error = "the document has no frames";
        return nullptr;
    }
    if (plan.path.empty()) {
        error = "no path";
        return nullptr;
    }
    const int n = int(doc.frames.size());
    first = std::clamp(first, 0, n - 1);
    // With 10 frames, a request for 5..20 becomes 5..9 and 8..3 becomes 8..8, so the count is at
    // least 1.
    last = std::clamp(last, first, n - 1);
    const float m = clampExportMultiplier(multiplier);
    const int w = exportSide(doc.canvasWidth, m);
    const int h = exportSide(doc.canvasHeight, m);
    plan.count = last - first + 1;
    plan.documentFrames = n;
    const std::string tooLarge = paintExportSizeError(plan.kind, plan.count, w, h, plan.columns);
    if (!tooLarge.empty()) {
        error = "refused: " + tooLarge;
        return nullptr;
    }
    std::unique_ptr<PaintExportJob> job(new PaintExportJob());
    // Read before the plan is moved into the writer below.
    job->kind_ = plan.kind;
    if (snapshot) job->snapshot_ = doc;
    job->first_ = first;
    job->last_ = last;
    job->next_ = first;
    job->multiplier_ = m;
    job->writer_ = std::make_unique<PaintExportWriter>(std::move(plan));
    return job;
}

PaintExportJob::~PaintExportJob() = default;

void PaintExportJob::fail(const std::string& why) {
    status_ = Status::Failed;
    // The writer's own reason wins, as it lies closer to the cause than the caller's.
    const std::string written = writer_->error();
    error_ = written.empty() ? why : written;
}

PaintExportJob::Status PaintExportJob::step(RKbox_paint& box, int maxFrames, bool wait) {
    if (status_ != Status::Running) return status_;
    const PaintDocument& doc = snapshot_ ? *snapshot_ : box.document;
    for (int rendered = 0; rendered < maxFrames && next_ <= last_; ++rendered) {
        if (!wait && !writer_->ready()) break;
        // Without a snapshot the document can shrink between steps, so the range checked in start
        // may no longer hold.
        if (next_ >= int(doc.frames.size())) {
            writer_->abort();
            fail("the document lost frames during the export");
            return status_;
        }
        ofPixels pixels;
        if (!box.renderFrameToPixels(doc, next_, pixels, multiplier_)) {
            writer_->abort();
            fail("a frame could not be rendered");
            return status_;
        }
        const int delay = paintFrameTimeMs(doc.frames[size_t(next_)].hold, doc.fps);
        if (!writer_->push(next_, std::move(pixels), delay)) {
            fail("the writer stopped");
            return status_;
        }
        ++next_;
    }
    if (next_ <= last_) return status_;
    // Reached again on every polling step until the writer ends; without wait, finish is called
    // only after that.
    writer_->close();
    if (!wait && !writer_->finished()) return status_;
    if (writer_->finish()) {
        status_ = Status::Done;
    } else {
        fail("the files could not be written");
    }
    return status_;
}

void PaintExportJob::cancel() {
    if (status_ != Status::Running) return;
    writer_->abort();
    status_ = Status::Cancelled;
}

bool PaintExportJob::finished() const { return writer_->finished(); }

// A frame counts once taken, so this can reach frameCount() while files are still being written.
int PaintExportJob::framesWritten() const { return std::min(writer_->framesTaken(), frameCount()); }
