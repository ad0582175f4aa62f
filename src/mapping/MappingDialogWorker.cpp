/*
 * Runs one blocking file dialog at a time on a worker thread. The request is stored before the
 * thread starts, and the answer is published through the finished flag, so chosen and path are
 * settled once that flag is seen set.
 */
#include "mapping/MappingDialogWorker.h"

#include "graph/rk_constants.h"
#include "platform/dialogs.h"

bool MappingDialogWorker::startOpen(const std::string& title) { return start(false, "", title); }

bool MappingDialogWorker::startSave(const std::string& defaultName, const std::string& title) {
    return start(true, defaultName, title);
}

bool MappingDialogWorker::start(bool save, const std::string& defaultName, const std::string& title) {
    if (isThreadRunning()) return false;
    // An earlier run has ended by now; it is waited for before its fields are reset.
    waitForThread(false);
    save_ = save;
    defaultName_ = defaultName;
    title_ = title;
    chosen = false;
    path.clear();
    finished.store(false, std::memory_order_relaxed);
    started_ = true;
    setFileDialogOpen(true);
    startThread();
    return true;
}

void MappingDialogWorker::threadedFunction() {
    const ofFileDialogResult result = save_ ? ofSystemSaveDialog(defaultName_, title_) : ofSystemLoadDialog(title_);
    chosen = result.bSuccess && !result.getPath().empty();
    if (chosen) path = result.getPath();
    setFileDialogOpen(false);
    finished.store(true, std::memory_order_release);
}
