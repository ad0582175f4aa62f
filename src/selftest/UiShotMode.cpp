// The UI-capture mode: with MORVANE_UISHOT set, the program walks its scene
// table at two window sizes, captures the finished frame of each scene into
// uishots/<value>/ with a layout report, and ends. It drives the application
// only through its ordinary state (canvas, screen, selection, scrolls) and
// lets the normal update and draw run. A picture, report or fixture file that
// cannot be written ends the run at once with status 1.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/ofApp.h"
#include "control/AudioInput.h"
#include "graph/BeatClock.h"
#include "graph/BoxParameter.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/RKdragobject.h"
#include "graph/rk_constants.h"
#include "platform/files.h"
#include "platform/gl/gl.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/time.h"
#include "selftest/FixtureFolder.h"
#include "selftest/SelfTest.h"
#include "selftest/UiShot.h"
#include "selftest/UiShotReport.h"

namespace {

struct UiShotState {
    bool active = false;
    bool done = false;
    bool windowSet = false;
    std::string folderValue;
    int32_t scene = 0;
    int32_t firstScene = 0;
    int32_t endScene = 0;
    int32_t pass = 0;
    // Frames since the scene's fixture was applied; 0: not prepared yet.
    int32_t frames = 0;
    float fixtureTime = 0.0f;
    UiShotSizeWait sizeWait;
};

UiShotState state;

const UiShotScene& currentScene() { return uishotScenes()[size_t(state.scene)]; }

// The window size of the current pass of the chosen set.
UiShotSize uishotTargetSize() { return uishotPassSize(state.windowSet, state.pass); }

AppScreen sceneScreen(int32_t index) {
    if (index == 20) return AppScreen::HELP;
    if (index == 21) return AppScreen::MIDI;
    if (index == 18 || index == 19) return AppScreen::SETTINGS;
    return AppScreen::NODES;
}

void showSceneScreen(ofApp& app, int32_t index) {
    const AppScreen target = sceneScreen(index);
    if (app.screen != target) app.showScreen(target);
}

// Ends the run: no more hooks, the pointer given back, the loop asked to stop.
void finish(int status) {
    state.done = true;
    clearMouseOverride();
    ofExit(status);
}

// Every parameter back to the capture baseline, so earlier scenes leave no trace.
void resetParameters(RKbox& box) {
    for (int32_t i = 0; i < box.parameters.size(); ++i) {
        BoxParameter& p = box.parameters.getParameter(i);
        p.movtype = 0;
        p.speed = 0.35f;
        p.min = 0.0f;
        p.max = 1.0f;
        p.rangeenabled = false;
        p.rangeMin = 0.0f;
        p.rangeMax = 1.0f;
        p.value = 0.5f;
        p.floatLerpValue = 0.5f;
        p.boolValue = false;
        p.audiosource = 0;
        p.audiodiv = 0;
        p.audiobase = 0.5f;
        p.audioamount = 1.0f;
        p.audioinvert = false;
        p.audiothreshold = 0.0f;
        p.audiocurve = 1.0f;
        p.audioattackms = 8.0f;
        p.audioreleasems = 250.0f;
        p.shapingOpen = false;
        p.bpmrate = 2;
    }
}

// Parameter `index`, or null when the box has fewer parameters.
BoxParameter* parameterAt(RKbox& box, int32_t index) {
    return index < box.parameters.size() ? &box.parameters.getParameter(index) : nullptr;
}

void setMovement(RKbox& box, int32_t index, int32_t movtype, bool shapingOpen = false) {
    if (BoxParameter* p = parameterAt(box, index)) {
        p->movtype = movtype;
        if (shapingOpen) p->shapingOpen = true;
    }
}

void prepareScene(RKbox& box, int32_t index) {
    switch (index) {
        case 1:
            if (BoxParameter* p = parameterAt(box, 0)) {
                p->min = 0.25f;
                p->max = 0.75f;
                p->rangeenabled = true;
            }
            break;
        case 2: setMovement(box, 0, 1); break;
        case 3: setMovement(box, 0, 5); break;
        case 4: setMovement(box, 0, 6); break;
        case 5: setMovement(box, 0, 6, true); break;
        case 6:
            setMovement(box, 1, 1);
            setMovement(box, 2, 5);
            setMovement(box, 3, 6);
            setMovement(box, 4, 6, true);
            break;
        case 10: box.nombre = "an_extremely_long_inspector_title_that_must_truncate_cleanly"; break;
        case 13:
        case 14:
        case 15:
            for (int32_t i = 0; i <= 5; ++i) setMovement(box, i, 6, i % 2 == 0);
            break;
        default: break;
    }
}

// Logs which file could not be written and ends the run with status 1: a
// capture with a picture, report or fixture missing must not pass for done.
void stopOnUnwrittenFile(const char* what, const std::string& path) {
    ofLogError("rk_uishot") << "could not write the " << what << " " << path << "; capture stopped";
    finish(1);
}

// The box the scene shows: its file, written into the capture folder when
// the scene makes it; nullopt when that file could not be written.
std::optional<std::string> fixturePath(const UiShotScene& scene) {
    const std::string folder = uishotFolder();
    if (scene.index >= kUiShotFirstWindowScene) {
        const std::string path = folder + "window_fixture.frag";
        ofBuffer text;
        text.set(kUiShotWindowFixtureShader, std::char_traits<char>::length(kUiShotWindowFixtureShader));
        if (!ofBufferToFile(path, text, true)) {
            stopOnUnwrittenFile("fixture", path);
            return std::nullopt;
        }
        return path;
    }
    if (scene.index == 12) {
        if (const char* video = std::getenv("MORVANE_UISHOT_VIDEO")) return video;
    }
    if (scene.index == 11 || scene.index == 12) {
        const std::string path = folder + "media_fixture.png";
        if (!ofSaveImage(uishotMediaFixturePicture(), path)) {
            stopOnUnwrittenFile("fixture", path);
            return std::nullopt;
        }
        return path;
    }
    return scene.shaderPath;
}

// False when the fixture file could not be written (the run is then over).
bool applyFixture(ofApp& app, const UiShotScene& scene) {
    state.fixtureTime = ofGetElapsedTimef();
    RKboxgroup& canvas = app.canvas;
    canvas.clear();
    const std::optional<std::string> path = fixturePath(scene);
    if (!path) return false;
    canvas.addBox(*path, 120, 200);
    if (canvas.boxes.empty() || !canvas.boxes.front()) return true;
    RKbox& box = *canvas.boxes.front();
    if (scene.index >= kUiShotFirstWindowScene) box.setOnoff(true);
    if (scene.index != 11 && scene.index != 12) resetParameters(box);
    prepareScene(box, scene.index);

    showSceneScreen(app, scene.index);
    if (scene.index == 17 || (scene.index >= 18 && scene.index <= 21)) {
        canvas.clearSelection();
    } else {
        canvas.selectBoxInView(0);
    }
    app.settingsScreen->settingsScroll = 0.0f;
    if (scene.index == 19) {
        app.settingsScreen->settingsScroll = 100000.0f;
        app.clampSettingsScroll();
    }
    if (scene.index == 14) canvas.setInspectorScroll(0.5f);
    if (scene.index == 15) canvas.setInspectorScroll(1.0f);
    return true;
}

}  // namespace

bool uishotKeepsSettings() { return state.active; }

std::string uishotFolder() { return ofToDataPath("uishots/" + state.folderValue + "/", true); }

void uishotBegin(ofApp& app) {
    const char* value = std::getenv("MORVANE_UISHOT");
    if (value == nullptr) return;
    state.active = true;
    state.folderValue = value;

    const std::string problem = uishotFolderValueProblem(state.folderValue);
    if (!problem.empty()) {
        ofLogError("rk_uishot") << "MORVANE_UISHOT='" << state.folderValue << "' refused (" << problem
                                << "): it must name a folder inside uishots/";
        finish(1);
        return;
    }

    state.windowSet = state.folderValue == "layout";
    state.firstScene = state.windowSet ? kUiShotFirstWindowScene : 0;
    state.endScene = state.windowSet ? kUiShotSceneCount : kUiShotFirstWindowScene;
    state.scene = state.firstScene;
    state.pass = 0;
    state.frames = 0;

    const UiShotSize size = uishotTargetSize();
    ofSetWindowShape(size.width, size.height);
    ofSetWindowPosition(0, 0);

    const std::string folder = uishotFolder();
    std::string escape = fixtureFolderProblem(folder);
    if (escape.empty()) {
        ofDirectory::createDirectory(folder, false, true);
        escape = fixtureFolderProblem(folder);
    }
    if (!escape.empty()) {
        ofLogError("rk_uishot") << "the capture folder " << folder << " " << escape
                                << "; refusing to capture, nothing was written";
        finish(1);
        return;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        ofLogError("rk_uishot") << "the capture folder " << folder << " could not be made (a file is in the way?)";
        finish(1);
        return;
    }

    // From here on the settings file is left alone (uishotKeepsSettings), so
    // the capture's audio and tempo never reach it.
    setAudioEnabled(false);
    setBpm(120.0f);
    resetBeatClock(0.0);
    app.showScreen(AppScreen::NODES);
    ofLogNotice("rk_uishot") << "capturing to " << folder;
}

void uishotStep(ofApp& app) {
    if (!state.active || state.done) return;
    const UiShotSize target = uishotTargetSize();
    switch (state.sizeWait.check({ofGetWidth(), ofGetHeight()}, target, ofGetElapsedTimef())) {
        case UiShotSizeWait::Verdict::Reached: break;
        case UiShotSizeWait::Verdict::Waiting: ofSetWindowShape(target.width, target.height); return;
        case UiShotSizeWait::Verdict::GaveUp:
            ofLogWarning("rk_uishot") << "the window stayed at " << ofGetWidth() << "x" << ofGetHeight()
                                      << " instead of " << target.width << "x" << target.height << " for "
                                      << kUiShotSizeWaitSeconds << " s; capture stopped";
            finish(1);
            return;
    }
    const UiShotScene& scene = currentScene();
    showSceneScreen(app, scene.index);
    // Beat-driven values stay at phase 0.
    resetBeatClock(-1.0);
    if (state.frames == 0 && !applyFixture(app, scene)) return;
    ++state.frames;
    setMouseOverride({-10000.0f, -10000.0f});
}

void uishotArmViewportProbe() {
    if (!state.active || state.done || state.scene < kUiShotFirstWindowScene) return;
    // Left set on purpose: a draw that does not set its own viewport and
    // scissor shows up in the window-set checks.
    glViewport(0, 0, renderWidth, renderHeight);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, std::max(renderWidth / 2, 1), std::max(renderHeight / 2, 1));
}

void uishotCapture(ofApp& app) {
    if (!state.active || state.done || state.frames == 0) return;
    const UiShotScene& scene = currentScene();
    if (state.frames <= (scene.index == 12 ? 240 : 8)) return;
    const bool windowScene = scene.index >= kUiShotFirstWindowScene;
    if (windowScene && ofGetElapsedTimef() - state.fixtureTime < 1.5f) return;

    const int w = ofGetWidth();
    const int h = ofGetHeight();
    ofImage picture;
    if (windowScene) {
        picture.grabScreen(0, 0, w, h);
    } else {
        picture.grabScreen(w - 470, 0, 470, h);
    }
    const std::string name = std::to_string(w) + "x" + std::to_string(h) + "_" + scene.name;
    const std::string picturePath = uishotFolder() + name + ".png";
    if (!picture.save(picturePath)) {
        stopOnUnwrittenFile("picture", picturePath);
        return;
    }
    if (!uishotWriteReport(app, name, picture.getPixels(), windowScene)) {
        stopOnUnwrittenFile("report", uishotFolder() + name + ".txt");
        return;
    }
    ofLogNotice("rk_uishot") << "  " << scene.name;

    ++state.scene;
    state.frames = 0;
    if (state.scene < state.endScene) return;
    state.scene = state.firstScene;
    ++state.pass;
    if (state.pass < 2) {
        const UiShotSize size = uishotTargetSize();
        ofSetWindowShape(size.width, size.height);
        return;
    }
    ofLogNotice("rk_uishot") << "done: " << 2 * (state.endScene - state.firstScene) << " captures";
    finish(0);
}
