// The live output windows: opening on the chosen monitor, closing with a
// delayed release, keeping them in line with their records, drawing the source
// or the test pattern, and the listeners every output window has.
#include "app/ofApp.h"
#include "graph/rk_constants.h"
#include "mapping/LiveOutputMath.h"

namespace {

// Keeps the window of each live output in line with its record and draws into it. Requests are
// flags on the record, followed by syncOutputWindows, which acts only during the sync pass and
// otherwise notes that one is wanted. Opening picks a monitor, reserves GPU memory, creates the
// window and registers listeners; closing removes them, drops the reservation and parks the window
// until releasePendingWindows lets it go. The draw, key, move and resize callbacks find their
// record by comparing the current window with those stored in liveOutputs, so they do nothing when
// no output's window is current.
constexpr int kOutputListenerPriority = OF_EVENT_ORDER_AFTER_APP;
// What a window costs beside its pixels: its GL context and the driver's
// state for it (about 5 MB a window measured with software GL), counted so
// that many small windows add up too.
constexpr uint64_t kOutputWindowBaseBytes = uint64_t(8) << 20;

}  // namespace

// Compares raw pointers and gives -1 when the current window is no output's, as with the main
// window. The index holds only until the list changes, so callers look it up afresh in each
// callback.
int32_t ofApp::currentOutputIndex() const {
    const ofAppBaseWindow* current = ofGetWindowPtr();
    if (!current) return -1;
    for (size_t i = 0; i < liveOutputs.size(); ++i) {
        if (liveOutputs[i].window && liveOutputs[i].window.get() == current) return int32_t(i);
    }
    return -1;
}

// Does nothing for a bad index, a disabled output or one that already has a window, so a repeated
// call cannot create a second.
void ofApp::openOutputWindow(int32_t index) {
    if (index < 0 || size_t(index) >= liveOutputs.size()) return;
    LiveOutput& output = liveOutputs[size_t(index)];
    if (!output.enabled || output.window) return;

    // Set before anything can fail, and cleared only once the window exists. Each early return
    // below thus leaves it set, which keeps syncOutputWindows from trying again on every pass.
    output.monitor_lost = true;
    refreshMonitors();
    // A virtual output needs no monitor of its own and borrows the primary one; a negative index
    // means none was found.
    const int32_t m = output.virtual_monitor ? primaryMonitorIndex(monitors) : findMonitorIndex(output);
    if (m < 0) return;
    const MonitorInfo monitor = monitors[size_t(m)];
    // Records where the output was found. A virtual output keeps its stored choice, since the
    // primary monitor is only borrowed.
    if (!output.virtual_monitor) output.monitor_index = monitor.ordinal;

    // A virtual output stays windowed even when its record asks for full screen.
    const bool fullscreen = output.fullscreen && !output.virtual_monitor;
    const std::string title =
        "Morvane - " + outputDisplayName(index) + (output.virtual_monitor ? std::string(" (virtual)") : std::string());

    // The window only shows finished pictures (a texture over the whole
    // window, mapping outlines on top): multisampling would not show, and
    // would take four times the window's memory.
    ofGLFWWindowSettings settings;
    settings.setGLVersion(3, 2);
    settings.numSamples = 0;
    settings.monitor = monitor.ordinal;
    // Sharing the context lets textures made for the main window be drawn in this one.
    settings.shareContextWith = mainWindow ? mainWindow : ofGetMainWindow();
    settings.resizable = !fullscreen;
    settings.title = title;
    // The keyboard stays with the main window: keys typed there next (a field
    // on SETTINGS, a shortcut) must not land here, where f flips full screen.
    settings.focusOnShow = false;
    if (fullscreen) {
        settings.windowMode = OF_FULLSCREEN;
        // The monitor's size goes to the settings and not to the record, so the windowed size is
        // still there when full screen is left.
        settings.setSize(monitor.width, monitor.height);
    } else {
        // The limited sides are written back, so the record agrees with the window about to be
        // made.
        output.width = clampOutputSide(output.width);
        output.height = clampOutputSide(output.height);
        settings.windowMode = OF_WINDOW;
        settings.setSize(output.width, output.height);
        // Centring happens once; from then on has_position keeps the place, including one the user
        // dragged the window to.
        if (!output.has_position) {
            centreOnMonitor(monitor, output.width, output.height, output.x, output.y);
            output.has_position = true;
        }
        settings.setPosition(glm::vec2(float(output.x), float(output.y)));
    }

    const int64_t w = settings.getWidth();
    const int64_t h = settings.getHeight();
    // Reserved before creation, so a refusal costs no window. The base adds 8 x 1048576 = 8388608
    // bytes to the estimate for the pixels.
    const uint64_t bytes = estimateWindowBytes(w, h, settings.numSamples) + kOutputWindowBaseBytes;
    std::string refusal;
    auto memory = std::make_shared<GpuMemoryReservation>(reserveGpuMemory(
        GpuMemoryUse::Output, bytes, output.id + " window " + std::to_string(w) + "x" + std::to_string(h), &refusal));
    if (!memory->granted()) {
        // monitor_lost stays set: the output is not tried again until the
        // user changes it (or enables it again).
        ofLogWarning("liveoutput") << refusal << ": the window is not opened";
        output.budget_refusal = "needs " + gpuMiBText(bytes) + " of GPU memory, " +
                                gpuMiBText(gpuMemoryBudget().available(), false) + " left";
        return;
    }
    // An earlier refusal no longer holds once the memory is granted.
    output.budget_refusal.clear();

    // Making a window makes its context current; whatever this update draws
    // next belongs to the window that was current before.
    const std::shared_ptr<ofAppBaseWindow> previous = ofGetCurrentWindow();
    std::shared_ptr<ofAppBaseWindow> window = ofCreateWindow(settings);
    if (previous && previous->isValid()) previous->makeCurrent();
    // On this return the local reservation handle is dropped without reaching the record, and
    // monitor_lost stays set.
    if (!window || !window->isValid()) {
        ofLogWarning("liveoutput") << output.id << ": the window could not be created";
        return;
    }
    // Window and reservation are stored together, so that closeOutputWindow can give up both.
    output.window = window;
    output.memory = std::move(memory);
    output.monitor_lost = false;
    window->setWindowTitle(title);

    OutputWindowListeners ids;
    // The raw pointer serves as the key by which removeOutputListeners finds these handles; it
    // does not keep the window alive.
    ids.window = window.get();
    ofCoreEvents& e = window->events();
    // Listeners are added only after the record holds its window, because the callbacks find their
    // output through it. They capture this, so they must be removed before the app object goes
    // away.
    ids.draw = e.draw.add(std::function<void(ofEventArgs&)>([this](ofEventArgs& a) { drawOutputWindow(a); }),
                          kOutputListenerPriority);
    ids.exit = e.exit.add(std::function<void(ofEventArgs&)>([this](ofEventArgs& a) { exit(a); }),
                          kOutputListenerPriority);
    ids.key = e.keyPressed.add(
        std::function<void(ofKeyEventArgs&)>([this](ofKeyEventArgs& a) { outputWindowKeyPressed(a); }),
        kOutputListenerPriority);
    ids.resized = e.windowResized.add(
        std::function<void(ofResizeEventArgs&)>([this](ofResizeEventArgs& a) { outputWindowResized(a); }),
        kOutputListenerPriority);
    ids.moved = e.windowMoved.add(
        std::function<void(ofWindowPosEventArgs&)>([this](ofWindowPosEventArgs& a) { outputWindowMoved(a); }),
        kOutputListenerPriority);
    outputListeners.push_back(ids);
}

// The window must still be alive, since its events object is used to unregister. An unknown window
// is ignored.
void ofApp::removeOutputListeners(ofAppBaseWindow* window) {
    for (size_t i = 0; i < outputListeners.size(); ++i) {
        const OutputWindowListeners& ids = outputListeners[i];
        if (ids.window != window) continue;
        ofCoreEvents& e = window->events();
        e.draw.remove(ids.draw);
        e.exit.remove(ids.exit);
        e.keyPressed.remove(ids.key);
        e.windowResized.remove(ids.resized);
        e.windowMoved.remove(ids.moved);
        // The reference ids points into this list, so erasing comes after its last use, and the
        // return ends the loop before the shifted entries matter.
        outputListeners.erase(outputListeners.begin() + std::ptrdiff_t(i));
        return;
    }
}

void ofApp::closeOutputWindow(int32_t index) {
    if (index < 0 || size_t(index) >= liveOutputs.size()) return;
    LiveOutput& output = liveOutputs[size_t(index)];
    if (output.window) {
        // Listeners go first, so that closing the window cannot call back into the app for an
        // output being taken down.
        removeOutputListeners(output.window.get());
        output.window->setWindowShouldClose();
        // The second pointer keeps the window alive after the record lets go. A count of 2 falls
        // to 1, then to 0, and the third call of releasePendingWindows erases the entry.
        pendingWindowCloses.push_back({output.window, 2});
        output.window = nullptr;
    }
    // Outside the test for a window, so the handle and the request are cleared even when none was
    // open.
    output.memory.reset();
    output.close_requested = false;
}

void ofApp::syncOutputWindows() {
    // Event callbacks may call this freely: outside the pass it only leaves a note, so a window is
    // not destroyed or created in the middle of its own event.
    if (!inOutputSync) {
        outputSyncRequested = true;
        return;
    }
    for (size_t i = 0; i < liveOutputs.size(); ++i) {
        LiveOutput& output = liveOutputs[i];
        const int32_t index = int32_t(i);
        // Reopening is tested before closing. A window with changed settings is closed and, if
        // still enabled, opened again further down in the same pass.
        if (output.reopen_requested) {
            if (output.window) closeOutputWindow(index);
            output.reopen_requested = false;
            // Gives the output a fresh try after a lost monitor or a refused reservation.
            output.monitor_lost = false;
            if (!output.enabled) continue;
        } else if (output.close_requested) {
            closeOutputWindow(index);
            continue;
        } else if (!output.enabled) {
            if (output.window) closeOutputWindow(index);
            continue;
        }
        if (!output.window && !output.monitor_lost) openOutputWindow(index);
    }
}

void ofApp::releasePendingWindows() {
    // Runs from the back, so erasing an entry does not shift those still to be visited. The signed
    // index makes an empty list start at -1 and skip the loop.
    for (int i = int(pendingWindowCloses.size()) - 1; i >= 0; --i) {
        if (pendingWindowCloses[size_t(i)].framesLeft < 1) {
            pendingWindowCloses.erase(pendingWindowCloses.begin() + i);
        } else {
            --pendingWindowCloses[size_t(i)].framesLeft;
        }
    }
}

void ofApp::drawOutputWindow(ofEventArgs&) {
    const int32_t index = currentOutputIndex();
    if (index < 0) return;
    const LiveOutput& output = liveOutputs[size_t(index)];
    const float W = float(output.window->getWidth());
    const float H = float(output.window->getHeight());
    // Each window has its own GL context, so state left by drawing elsewhere does not carry over
    // and is set here for this window's size.
    resetGlState(int(W), int(H));
    ofClear(0, 0, 0, 255);
    ofSetColor(255);
    // The test pattern wins over any source, so it can be shown without one.
    if (output.test_pattern) {
        drawOutputTestPattern(ofRectangle(0.0f, 0.0f, W, H), index);
        return;
    }
    // The crop is in fractions of the source picture; without one the whole picture, 0 to 1 on
    // both axes, is used.
    const ofRectangle crop = output.crop_enabled ? ofRectangle(float(output.crop_x), float(output.crop_y),
                                                               float(output.crop_w), float(output.crop_h))
                                                 : ofRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    const float bezel = output.crop_enabled ? float(clampBezel(output.bezel_px)) : 0.0f;
    ofRectangle shown(0.0f, 0.0f, 1.0f, 1.0f);
    const bool useActive = output.source_mode == kOutputSourceMain;
    // The call reports in shown which part of the source is visible. It starts as the whole
    // picture, so outlines fit the window if it is left unchanged.
    if (canvas.drawOutputSource(useActive, output.source_uid, W, H, crop, bezel, &shown)) {
        // The outlines follow the whole source picture, which a crop makes larger than the window.
        const ofRectangle whole = shown.width > 0.0f && shown.height > 0.0f
                                      ? ofRectangle(-shown.x / shown.width * W, -shown.y / shown.height * H,
                                                    W / shown.width, H / shown.height)
                                      : ofRectangle(0.0f, 0.0f, W, H);
        // With W = 1000 and the right half shown (x 0.5, width 0.5), the whole picture starts at
        // -0.5 / 0.5 x 1000 = -1000 and is 1000 / 0.5 = 2000 wide, so its right half fills the
        // window. An empty shown area would divide by zero and falls back to the window itself.
        canvas.drawMappingBordersInOutput(useActive, output.source_uid, whole.x, whole.y, whole.width, whole.height);
        return;
    }
    const std::string text = output.source_mode == kOutputSourceFixedBox ? "Missing source" : "No active source";
    ofPushStyle();
    ofSetColor(100, 110, 120);
    uiFont.drawString(text, (W - uiFont.stringWidth(text)) / 2.0f, H / 2.0f);
    ofPopStyle();
}

void ofApp::outputWindowKeyPressed(ofKeyEventArgs& key) {
    if (key.key != 'f' && key.key != 'F') return;
    const int32_t index = currentOutputIndex();
    if (index < 0) return;
    LiveOutput& output = liveOutputs[size_t(index)];
    output.fullscreen = !output.fullscreen;
    // The mode is not changed on the live window. The record is marked and the sync pass replaces
    // the window, after this key event has finished.
    requestOutputReopen(index);
    syncOutputWindows();
    saveSettings();
}

void ofApp::outputWindowMoved(ofWindowPosEventArgs& position) {
    const int32_t index = currentOutputIndex();
    if (index < 0) return;
    LiveOutput& output = liveOutputs[size_t(index)];
    // Moves made by full screen or by a window about to be replaced are ignored; they would
    // overwrite the windowed place to return to.
    if (output.fullscreen || output.reopen_requested || output.window->getWindowMode() != OF_WINDOW) return;
    output.x = int32_t(position.x);
    output.y = int32_t(position.y);
    output.has_position = true;
}

void ofApp::outputWindowResized(ofResizeEventArgs& size) {
    const int32_t index = currentOutputIndex();
    if (index < 0) return;
    LiveOutput& output = liveOutputs[size_t(index)];
    if (output.fullscreen || output.reopen_requested || output.window->getWindowMode() != OF_WINDOW) return;
    // The lower limit keeps a window shrunk to nothing, as when minimized, from storing a side of
    // zero.
    output.width = std::max(size.width, kOutputMinSide);
    output.height = std::max(size.height, kOutputMinSide);
    // The fields are refreshed only for the output being shown and only while both focus indices
    // are -1, so a resize cannot overwrite half-typed text.
    if (index == selectedOutput && liveOutputsEditor.outputEditField == -1 && liveOutputsEditor.splitEditField == -1)
        refreshOutputFields();
}

void ofApp::drawOutputTestPattern(const ofRectangle& r, int32_t index) {
    // Below four pixels a side nothing is drawn.
    if (r.width < 4.0f || r.height < 4.0f) return;
    const float x = r.x, y = r.y, w = r.width, h = r.height;
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(0);
    ofDrawRectangle(r);

    ofSetColor(40, 60, 70);
    ofSetLineWidth(1.0f);
    // Nine lines each way cut the area into tenths: at 640 wide they stand 64 apart. The outer
    // edges are left out.
    for (int i = 1; i <= 9; ++i) {
        ofDrawLine(x + float(i) * w / 10.0f, y, x + float(i) * w / 10.0f, y + h);
        ofDrawLine(x, y + float(i) * h / 10.0f, x + w, y + float(i) * h / 10.0f);
    }

    const int percents[4] = {2, 4, 6, 8};
    const ofColor colours[4] = {ofColor(255, 80, 80), ofColor(226, 174, 64), ofColor(46, 190, 120),
                                ofColor(0, 175, 190)};
    ofSetLineWidth(1.5f);
    for (int k = 0; k < 4; ++k) {
        // The margin is taken off both sides: at 1000 wide the 2% frame starts at 20 and is 1000 -
        // 2 x 20 = 960 wide.
        const float dx = float(percents[k]) * w / 100.0f;
        const float dy = float(percents[k]) * h / 100.0f;
        ofNoFill();
        ofSetColor(colours[k]);
        ofDrawRectangle(x + dx, y + dy, w - 2.0f * dx, h - 2.0f * dy);
        // Labels need room, so narrow areas show the coloured frames alone.
        if (w > 220.0f) {
            ofFill();
            uiFont.drawString(std::to_string(percents[k]) + "%", x + dx + 3.0f, y + dy + 13.0f);
        }
    }

    ofSetColor(255);
    ofSetLineWidth(2.0f);
    // Taken from the shorter side, so the corner marks have equal arms on any shape: at 1920 by
    // 1080 each is 86.4 long.
    const float L = 0.08f * std::min(w, h);
    ofDrawLine(x, y, x + L, y);
    ofDrawLine(x, y, x, y + L);
    ofDrawLine(x + w, y, x + w - L, y);
    ofDrawLine(x + w, y, x + w, y + L);
    ofDrawLine(x, y + h, x + L, y + h);
    ofDrawLine(x, y + h, x, y + h - L);
    ofDrawLine(x + w, y + h, x + w - L, y + h);
    ofDrawLine(x + w, y + h, x + w, y + h - L);

    ofFill();
    // Counted from 1 for people, so index 0 shows as 1. Widening comes before the addition, so the
    // largest index cannot overflow.
    const std::string number = std::to_string(int64_t(index) + 1);
    const float cx = x + w / 2.0f;
    const float cy = y + h / 2.0f;
    if (w > 120.0f) {
        ofSetColor(255);
        h_font.drawString(number, cx - h_font.stringWidth(number) / 2.0f, cy + 7.0f);
        // The index is used for drawing only the number unless it names an existing output;
        // otherwise the name stays empty.
        const std::string name =
            index >= 0 && size_t(index) < liveOutputs.size() ? outputDisplayName(index) : std::string();
        ofSetColor(200);
        uiFont.drawString(name, cx - uiFont.stringWidth(name) / 2.0f, cy + 28.0f);
    } else {
        ofSetColor(255);
        uiFont.drawString(number, cx - 3.0f, cy + 4.0f);
    }
    // Gives back the colour, line width, fill and rectangle mode changed since the push.
    ofPopStyle();
}
