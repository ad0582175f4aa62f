// The save flow: the modal's name rules and target paths, the system save
// dialog run on the save worker (a scripted dialog program stands in for the
// user), the session path following successful saves only, and failed saves.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/FileDialogWorkers.h"
#include "app/ofApp.h"
#include "support/test_paths.h"
#include "running_app.h"
#include "scripted_dialog.h"

namespace fs = std::filesystem;

namespace {

using morvane::test::RunningApp;
using morvane::test::ScriptedDialog;

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class SaveFlow : public morvane::test::RunningAppTest {
protected:
    SaveFlow() : RunningAppTest("save-") {}
    void SetUp() override {
        RunningAppTest::SetUp();
        if (HasFatalFailure()) return;
        app->canvas.addBox("shaders/generative/solid_color.frag", 50, 60);
    }
    // Runs frames until the console has the line (the dialog answers on its own
    // thread), for at least 30 seconds.
    bool stepUntil(const std::string& line) {
        for (int i = 0; i < 6000; ++i) {
            if (contains(run->console, line)) return true;
            if (!ofMainLoopStep()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void ctrlS(bool shift) {
        ofKeyEventArgs args;
        args.key = 19;
        args.keycode = 'S';
        args.modifiers = OF_KEY_CONTROL | (shift ? OF_KEY_SHIFT : 0);
        run->window->injectKeyEvent(args);
    }

};

TEST_F(SaveFlow, ModalNamesAndTargets) {
    const struct {
        const char* name;
        std::string session;
        std::string shown;   // name offered when the modal opens
        std::string typed;   // replaces it when not empty
        std::string target;  // relative to the data folder
    } cases[] = {
        {"the session name again", "savefiles/data.xml", "data", "", "savefiles/data.xml"},
        {"case-sensitive extension is kept", "savefiles/show.XML", "show.XML", "", "savefiles/show.XML.xml"},
        {"a bare name gets .xml", "savefiles/data.xml", "data", "x", "savefiles/x.xml"},
        {".xml anywhere counts", "savefiles/data.xml", "data", "a.xml.bak", "savefiles/a.xml.bak"},
        {"a short name gets .xml", "elsewhere/ab.xml", "ab", "", "savefiles/ab.xml"},
        {"a session without a file name", "savefiles/", "", "new one", "savefiles/new one.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app->sessionPath = c.session;
        app->openSaveModal();
        EXPECT_EQ(app->saveModal.saveModalName, c.shown);
        EXPECT_EQ(app->saveModal.saveModalCaret, int32_t(c.shown.size()));
        if (!c.typed.empty()) app->saveModal.saveModalName = c.typed;
        app->confirmSaveModal();
        EXPECT_FALSE(app->saveModal.saveModalOpen);
        EXPECT_EQ(app->sessionPath, c.target);
        ofXml saved;
        ASSERT_TRUE(saved.load(c.target));
        EXPECT_EQ(saved.findFirst("/box[1]/nombre").getValue(), "solid_color");
        EXPECT_EQ(app->noticeText, "Saved " + (data / c.target).string()) << "the window says where it went";
    }

    // UPDATE and the quick save say so too.
    app->noticeText.clear();
    app->openSaveModal();
    app->updateSaveModal();
    EXPECT_EQ(app->noticeText, "Saved " + (data / app->sessionPath).string());
    app->noticeText.clear();
    app->keyPressed('s');
    EXPECT_EQ(app->noticeText, "Saved " + (data / app->sessionPath).string());
}

TEST_F(SaveFlow, AFailedModalSaveKeepsTheSessionAndSaysSo) {
    fs::create_directories(data / "savefiles");
    std::ofstream(data / "savefiles" / "data.xml") << "previous";
    // "blocked" is a file, so nothing can be saved under it.
    std::ofstream(data / "savefiles" / "blocked") << "";
    app->openSaveModal();
    app->saveModal.saveModalName = "blocked/x";
    app->confirmSaveModal();
    EXPECT_TRUE(app->saveModal.saveModalOpen) << "the typed name stays for another try";
    EXPECT_EQ(app->sessionPath, "savefiles/data.xml");
    EXPECT_EQ(app->saveModal.saveModalError, "Could not save savefiles/blocked/x.xml");
    EXPECT_EQ(readFile(data / "savefiles" / "data.xml"), "previous");
    ASSERT_TRUE(ofMainLoopStep()) << "the modal draws its error";

    // Typing clears the error; cancelling closes.
    app->keyPressed('y');
    EXPECT_TRUE(app->saveModal.saveModalError.empty());
    app->cancelSaveModal();
    EXPECT_FALSE(app->saveModal.saveModalOpen);
}

TEST_F(SaveFlow, ControlSRunsTheSystemDialogOnTheWorker) {
    ScriptedDialog dialog;
    const fs::path out = morvane::test::makeScratchDir("save-dialog-out");

    // A chosen file without extension gets ".xml"; the session follows the save.
    dialog.answer((out / "show").string());
    ctrlS(false);
    ASSERT_TRUE(stepUntil("Save as: " + (out / "show.xml").string()));
    EXPECT_TRUE(fs::exists(out / "show.xml"));
    EXPECT_EQ(app->sessionPath, (out / "show.xml").string());
    const std::vector<std::string> args = dialog.args();
    EXPECT_TRUE(contains(args, "--save"));
    // The dialog starts in savefiles/, where loading looks.
    const std::string savefiles = ofToDataPath("savefiles", true);
    EXPECT_TRUE(contains(args, "--filename=" + savefiles + "/data.xml"));
    EXPECT_TRUE(fs::is_directory(savefiles));
    EXPECT_TRUE(contains(args, "--title=Save composition"));
    EXPECT_EQ(app->noticeText, "Saved " + (out / "show.xml").string()) << "the window says where it went";
    EXPECT_FALSE(app->noticeIsError);

    // Another extension is kept.
    dialog.answer((out / "show.txt").string());
    ctrlS(false);
    ASSERT_TRUE(stepUntil("Save as: " + (out / "show.txt").string()));
    EXPECT_TRUE(fs::exists(out / "show.txt"));

    // Cancelling saves nothing and keeps the session.
    dialog.cancel();
    ctrlS(false);
    ASSERT_TRUE(stepUntil("Save cancelled"));
    EXPECT_EQ(app->sessionPath, (out / "show.txt").string());

    // The offered name loses path separators and control characters.
    app->sessionPath = std::string("savefiles/we\x01i\\rd\x7f.xml");
    run->console.clear();
    ctrlS(false);
    ASSERT_TRUE(stepUntil("Save cancelled"));
    EXPECT_TRUE(contains(dialog.args(), "--filename=" + savefiles + "/weird.xml"));

    // A path that cannot be written is reported on screen and the session stays.
    std::ofstream(out / "file") << "";
    dialog.answer((out / "file" / "x.xml").string());
    app->sessionPath = "savefiles/data.xml";
    run->console.clear();
    ctrlS(false);
    ASSERT_TRUE(stepUntil("Save as: " + (out / "file" / "x.xml").string()));
    EXPECT_EQ(app->sessionPath, "savefiles/data.xml");
    EXPECT_EQ(app->noticeText, "Could not save " + (out / "file" / "x.xml").string());
    EXPECT_TRUE(app->noticeIsError);

    // Control+Shift+S opens the modal instead of the dialog.
    ctrlS(true);
    EXPECT_TRUE(app->saveModal.saveModalOpen);
}

TEST(DialogSafeFileName, DropsSeparatorsAndControlCharacters) {
    EXPECT_EQ(dialogSafeFileName("show.xml"), "show.xml");
    EXPECT_EQ(dialogSafeFileName("a/b\\c.xml"), "abc.xml");
    EXPECT_EQ(dialogSafeFileName(std::string("x\ny\t\x1f\x7fz", 7)), "xyz");
    EXPECT_EQ(dialogSafeFileName("caf\xc3\xa9.xml"), "caf\xc3\xa9.xml") << "UTF-8 letters stay";
}

}  // namespace
