/*
 * Carries an export from its file dialog to a chosen path, and reports on or stops the job that
 * writes it. openDialog stores the request only once the worker has started; takeAnswer is then
 * polled and hands that request back with the path. The job is not created by these methods.
 */
#include "paint/editor/PaintExportSession.h"

#include <atomic>

#include "graph/PanelDialogWorker.h"
#include "paint/PaintExport.h"
#include "paint/PaintExportJob.h"

// Constructor and destructor are defined here because the unique_ptr members need the complete
// worker and job types, which the header only declares.
PaintExportSession::PaintExportSession() = default;
PaintExportSession::~PaintExportSession() = default;

bool PaintExportSession::running() const {
    return job && job->status() == PaintExportJob::Status::Running;
}

bool PaintExportSession::openDialog(const PaintExportRequest& wanted, const std::string& boxName) {
    if (!dialog) dialog = std::make_unique<PanelDialogWorker>();
    bool started = false;
    switch (PaintExportKind(wanted.kind)) {
        case PaintExportKind::PngSequence:
            started = dialog->startFolder("Elegir carpeta para la secuencia PNG");
            break;
        case PaintExportKind::Gif:
            started = dialog->startSave(boxName + ".gif", "Exportar animación GIF");
            break;
        case PaintExportKind::SpriteSheet:
            started = dialog->startSave(boxName + "_sheet.png", "Exportar hoja de sprites");
            break;
        case PaintExportKind::PngFrame:
            started = dialog->startSave(boxName + ".png", "Exportar cuadro PNG");
            break;
    }
    if (started) request = wanted;
    return started;
}

bool PaintExportSession::takeAnswer(PaintExportRequest& answered, std::string& path) {
    if (!dialog || request.kind < 0) return false;
    // The acquire load comes before chosen and path are read, so those reads cannot move ahead of
    // seeing the flag set.
    if (!dialog->finished.load(std::memory_order_acquire)) return false;
    answered = request;
    request = PaintExportRequest();
    if (!dialog->chosen) return false;
    path = dialog->path;
    return true;
}

bool PaintExportSession::cancel() {
    if (!running()) return false;
    job->cancel();
    return true;
}
