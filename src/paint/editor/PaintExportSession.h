#pragma once
// The paint editor's export session: the export waiting for its file dialog,
// the dialog's worker and the export being written. Held by the graph canvas
// as RKboxgroup::paintExport; the canvas finds the box and steps the export
// (PaintEditorExport.cpp). Main thread only, apart from the dialog worker's
// own thread.

#include <cstdint>
#include <memory>
#include <string>

class PanelDialogWorker;
class PaintExportJob;

// An export whose file dialog is open: what it writes and for which box,
// fixed when the dialog opened.
struct PaintExportRequest {
    // A PaintExportKind value; -1 while no export waits for its dialog.
    int32_t kind = -1;
    std::string boxUid;
    float scale = 1.0f;
    bool rangeOnly = false;
};

struct PaintExportSession {
    PaintExportSession();
    // Waits for the dialog's thread and the export's writer to let go.
    ~PaintExportSession();
    PaintExportSession(const PaintExportSession&) = delete;
    PaintExportSession& operator=(const PaintExportSession&) = delete;

    // The export waiting for its dialog (kind -1 while none waits).
    PaintExportRequest request;
    // The dialog's worker, made on the first export and kept for the next.
    std::unique_ptr<PanelDialogWorker> dialog;
    // The export under way, kept after a cancel until its writer has let go,
    // and the uid of its box.
    std::unique_ptr<PaintExportJob> job;
    std::string boxUid;

    // A dialog is open or its answer not yet taken.
    bool dialogOpen() const { return request.kind >= 0; }
    // An export is being rendered and written.
    bool running() const;
    // Opens the system dialog `wanted.kind` asks for (a folder for a PNG
    // sequence, else a file named after `boxName`) and keeps `wanted` as the
    // request its answer belongs to. False when the dialog did not start;
    // nothing is kept then.
    bool openDialog(const PaintExportRequest& wanted, const std::string& boxName);
    // Once the dialog has finished: the request is given back and cleared.
    // True, with the request and the chosen path, when a path was chosen;
    // false while the dialog is open, when none waits, or when it was dismissed.
    bool takeAnswer(PaintExportRequest& answered, std::string& path);
    // Asks the running export to stop; false when none runs.
    bool cancel();
};
