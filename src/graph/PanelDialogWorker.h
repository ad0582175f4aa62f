#pragma once
// Runs one system open, folder or save dialog of a canvas panel (the mapping
// editor, the paint editor) on a thread of its own, so that the frame loop
// and the outputs go on while it is open. The main thread polls `finished`
// (acquire) and then reads `chosen` and `path`, which the worker wrote before
// raising it (release). The process-wide file-dialog flag is set from the
// start until the dialog has answered.

#include <atomic>
#include <string>

#include "platform/thread.h"

class PanelDialogWorker : public ofThread {
public:
    // Waits for a dialog still open: the thread writes this object's fields.
    ~PanelDialogWorker() override { waitForThread(false); }

    // False while a dialog of this worker is still open. Main thread.
    bool startOpen(const std::string& title);
    bool startFolder(const std::string& title);
    bool startSave(const std::string& defaultName, const std::string& title);
    bool isOpen() const { return isThreadRunning() || (started_ && !finished.load(std::memory_order_acquire)); }

    std::atomic<bool> finished{false};
    // A path was chosen (false for a cancelled dialog).
    bool chosen = false;
    std::string path;

protected:
    void threadedFunction() override;

private:
    enum class Kind { Open, Folder, Save };
    bool start(Kind kind, const std::string& defaultName, const std::string& title);

    Kind kind_ = Kind::Open;
    bool started_ = false;
    std::string defaultName_;
    std::string title_;
};
