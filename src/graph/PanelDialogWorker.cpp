/*
 * Hands one dialog request to a worker thread: a start call stores the request, clears the last
 * answer and launches the thread, which shows the dialog and writes its answer.
 */
#include "graph/PanelDialogWorker.h"

#include "graph/rk_constants.h"
#include "platform/dialogs.h"

bool PanelDialogWorker::startOpen(const std::string& title) { return start(Kind::Open, "", title); }

bool PanelDialogWorker::startFolder(const std::string& title) { return start(Kind::Folder, "", title); }

bool PanelDialogWorker::startSave(const std::string& defaultName, const std::string& title) {
    return start(Kind::Save, defaultName, title);
}

bool PanelDialogWorker::start(Kind kind, const std::string& defaultName, const std::string& title) {
    if (isThreadRunning()) return false;
    waitForThread(false);
    kind_ = kind;
    defaultName_ = defaultName;
    title_ = title;
    // The thread is not running yet, so the old answer can be cleared without a lock.
    chosen = false;
    path.clear();
    finished.store(false, std::memory_order_relaxed);
    started_ = true;
    setFileDialogOpen(true);
    startThread();
    return true;
}

void PanelDialogWorker::threadedFunction() {
    const ofFileDialogResult result = kind_ == Kind::Save ? ofSystemSaveDialog(defaultName_, title_)
                                                          : ofSystemLoadDialog(title_, kind_ == Kind::Folder);
    chosen = result.bSuccess && !result.getPath().empty();
    if (chosen) path = result.getPath();
    // Lowered before finished is raised, so a poller that sees the answer also finds the dialog
    // flag down.
    setFileDialogOpen(false);
    finished.store(true, std::memory_order_release);
}
