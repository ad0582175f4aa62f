#pragma once
// Workers that run the blocking system dialogs on threads of their own and hand
// the chosen path to the main thread, which polls `ready`.
//
// Hand-over: the worker writes path (and kind) and then sets ready with release
// ordering; the main thread reads ready with acquire ordering, then path and
// kind, and clears ready when it has used them.

#include <atomic>
#include <string>

#include "platform/thread.h"

class RKboxgroup;

enum class OpenFileKind : int { Shader = 0, Composition = 1, Image = 2, Video = 3 };

// The kind of a chosen file: the first of the texts ".frag", ".xml", the image
// and the video extensions that occurs anywhere in the path; `previous` when
// none does. Prints the matching console line.
OpenFileKind classifyOpenedPath(const std::string& path, OpenFileKind previous);

class OpenLoader : public ofThread {
public:
    // Waits for a dialog still open: the thread writes this object's fields.
    ~OpenLoader() override { waitForThread(false); }

    // Runs one open dialog; false while a dialog of this worker is still open.
    // Main thread.
    bool start();

    std::atomic<bool> ready{false};
    std::string path;
    OpenFileKind kind = OpenFileKind::Shader;
    // Given at start-up; the worker does not use it.
    RKboxgroup* canvas = nullptr;

protected:
    void threadedFunction() override;
};

// A file name fit to offer as a dialog's default: path separators and control
// characters (below 32, and 127) removed.
std::string dialogSafeFileName(const std::string& name);

class SaveAsSaver : public ofThread {
public:
    ~SaveAsSaver() override { waitForThread(false); }

    // Runs one save dialog offering `name` (made dialog-safe) in `folder` (an
    // absolute path; empty: the working folder) with `message` as its title;
    // false while a dialog of this worker is still open. Main thread.
    bool start(const std::string& name, const std::string& message, const std::string& folder = "");

    std::atomic<bool> ready{false};
    std::string path;
    // Set instead of ready when the dialog was cancelled or gave no path.
    std::atomic<bool> cancelled{false};
    // What the dialog offers; written by the main thread before the start only.
    std::string defaultName = "data.xml";
    std::string defaultFolder;
    std::string message = "Save";

protected:
    void threadedFunction() override;
};

// One open-file dialog with a title (no start folder); the chosen path is
// handed over like the others. A cancelled dialog sets nothing.
class FileChooser : public ofThread {
public:
    ~FileChooser() override { waitForThread(false); }

    // False while a dialog of this worker is still open. Main thread.
    bool start(const std::string& title);

    std::atomic<bool> ready{false};
    std::string path;
    // Written by the main thread before the start only.
    std::string title;

protected:
    void threadedFunction() override;
};
