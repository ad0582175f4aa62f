#pragma once
// One paint export under way: the frames of a document rendered a few at a
// time on the main thread and handed to a PaintExportWriter, which encodes and
// writes them on its own thread. Run in steps, an export of many large frames
// never holds up the program's frames, shows how far it got, and can be
// cancelled, leaving the files that were there before.
//
// Main thread only (rendering needs the GL context); the writer's thread is
// the job's own business.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "paint/PaintDocument.h"
#include "paint/PaintExport.h"

class RKbox_paint;

class PaintExportJob {
public:
    enum class Status { Running, Done, Failed, Cancelled };

    // Plans an export of frames first..last of the box's document (a frame
    // of a sequence is named by its place in the whole document). With
    // `snapshot` the document is copied now and the export writes that copy
    // whatever is drawn meanwhile; without it each frame is rendered from the
    // box's document as it is when its turn comes. Null, with the reason in
    // `error`, when nothing can be exported (no frames, no path, a folder that
    // cannot be made) or the export would pass the bounds of PaintExport.h.
    static std::unique_ptr<PaintExportJob> start(RKbox_paint& box, PaintExportPlan plan, int first, int last,
                                                 float multiplier, bool snapshot, std::string& error);
    ~PaintExportJob();
    PaintExportJob(const PaintExportJob&) = delete;
    PaintExportJob& operator=(const PaintExportJob&) = delete;

    // Renders up to maxFrames more frames of the box into the writer. With
    // `wait` false it renders only while the writer has room and never waits
    // for the writer; with `wait` true it waits for room and, once the last
    // frame is in, for the files.
    Status step(RKbox_paint& box, int maxFrames, bool wait);
    // Stops rendering; the writer drops its queue and writes nothing more.
    // Returns at once: the writer may still be finishing a frame (finished()).
    void cancel();
    // The writer's thread has ended (always true once Done or Failed).
    bool finished() const;

    Status status() const { return status_; }
    // Frames to export, and those the writer has taken so far.
    int frameCount() const { return last_ - first_ + 1; }
    int framesWritten() const;
    PaintExportKind kind() const { return kind_; }
    // Why the export failed; empty otherwise.
    const std::string& error() const { return error_; }

private:
    PaintExportJob() = default;
    void fail(const std::string& why);

    PaintExportKind kind_ = PaintExportKind::PngFrame;
    std::optional<PaintDocument> snapshot_;
    std::unique_ptr<PaintExportWriter> writer_;
    int first_ = 0;
    int last_ = 0;
    // The next frame to render.
    int next_ = 0;
    float multiplier_ = 1.0f;
    Status status_ = Status::Running;
    std::string error_;
};
