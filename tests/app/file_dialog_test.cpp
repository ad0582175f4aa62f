/*
 * Checks how a picked path is sorted into a file kind and how the two dialog workers report a
 * choice or a cancellation. A scripted dialog gets its answer first; then a worker thread runs and
 * is joined, and after that the test reads the path, the flags and the dialog's arguments. The
 * open-dialog flag is shared by both workers, while ready and cancelled belong to one worker.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/FileDialogWorkers.h"
#include "graph/rk_constants.h"
#include "scripted_dialog.h"

namespace {

TEST(OpenLoader, ClassifiesByTheFirstTextFoundAnywhereInThePath) {
    // Where a match is expected, the previous kind differs from it, so keeping the old kind would
    // fail. The two rows without a match expect their previous kind back.
    const struct {
        const char* path;
        OpenFileKind previous;
        OpenFileKind expected;
    } cases[] = {
        {"/a/b/tunnel.frag", OpenFileKind::Video, OpenFileKind::Shader},
        {"/a/b/show.xml", OpenFileKind::Shader, OpenFileKind::Composition},
        {"/a/pic.png", OpenFileKind::Shader, OpenFileKind::Image},
        {"/a/pic.jpg", OpenFileKind::Shader, OpenFileKind::Image},
        {"/a/pic.JPEG", OpenFileKind::Shader, OpenFileKind::Image},
        {"/a/pic.JPG", OpenFileKind::Composition, OpenFileKind::Composition},  // three upper-case letters: no match
        {"/a/clip.mp4", OpenFileKind::Shader, OpenFileKind::Video},
        {"/footage.mov/notes.txt", OpenFileKind::Shader, OpenFileKind::Video},  // searched anywhere
        {"/a/readme.txt", OpenFileKind::Image, OpenFileKind::Image},           // keeps the previous kind
        {"/x.frag.xml", OpenFileKind::Video, OpenFileKind::Shader},            // ".frag" is tested first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(classifyOpenedPath(c.path, c.previous), c.expected);
    }
}

}  // namespace

namespace {

using morvane::test::ScriptedDialog;

// Runs the worker once and waits for its thread to end.
template <class Worker>
void runOnce(Worker& worker) {
    worker.startThread();
    // False joins the thread without asking it to stop, so the worker reaches its own end.
    worker.waitForThread(false);
}

TEST(OpenLoader, HandsTheChosenPathOverAndAlwaysClearsTheDialogFlag) {
    ScriptedDialog dialog;
    OpenLoader loader;

    dialog.answer("/shows/footage.mov/clip.frag");
    // Raised by the test, so finding it lowered later shows that the worker did it.
    setFileDialogOpen(true);
    runOnce(loader);
    EXPECT_TRUE(loader.ready.load(std::memory_order_acquire));
    EXPECT_EQ(loader.path, "/shows/footage.mov/clip.frag");
    EXPECT_EQ(loader.kind, OpenFileKind::Shader);
    EXPECT_FALSE(fileDialogOpen.load());
    const std::vector<std::string> args = dialog.args();
    EXPECT_NE(std::find(args.begin(), args.end(), "--title=Load file"), args.end());

    // Still up from the first run; lowered here so that the cancelled run has to leave it down.
    loader.ready.store(false);
    dialog.cancel();
    setFileDialogOpen(true);
    runOnce(loader);
    EXPECT_FALSE(loader.ready.load());
    EXPECT_FALSE(fileDialogOpen.load()) << "a cancelled dialog clears the flag too";
}

TEST(SaveAsSaver, ReportsAChoiceOrACancellation) {
    ScriptedDialog dialog;
    SaveAsSaver saver;
    dialog.answer("/shows/out.xml");
    // The slash and the tab are dropped from the suggested name, which becomes myshow.xml.
    ASSERT_TRUE(saver.start("my/show\t.xml", "Save composition"));
    saver.waitForThread(false);
    EXPECT_TRUE(saver.ready.load(std::memory_order_acquire));
    EXPECT_FALSE(saver.cancelled.load());
    EXPECT_EQ(saver.path, "/shows/out.xml");
    EXPECT_FALSE(fileDialogOpen.load());
    const std::vector<std::string> args = dialog.args();
    EXPECT_NE(std::find(args.begin(), args.end(), "--filename=myshow.xml"), args.end());

    dialog.cancel();
    // Nothing lowers ready in between: the second run itself has to clear the first one's result.
    ASSERT_TRUE(saver.start("show.xml", "Save composition")) << "a finished worker starts again";
    saver.waitForThread(false);
    EXPECT_FALSE(saver.ready.load());
    EXPECT_TRUE(saver.cancelled.load());
}

}  // namespace
