// The SETTINGS screen: one scrollable panel of text fields (OSC ports and
// address, render size, BPM, default composition), the Spout and NDI
// switches, AUTOTAP, BROWSE and SAVE SETTINGS, with the AUDIO IN section and
// the transition rows below them (ofAppAudioInSection.cpp) and the LIVE
// OUTPUTS section beside or below the panel. Every change goes straight to the
// live state; the settings file is written where noted.
#include <algorithm>

#include "app/SettingsFile.h"
#include "app/ofApp.h"
#include "control/AudioAnalysis.h"
#include "control/osc/OscBridge.h"
#include "editor/Tooltip.h"
#include "editor/UiHelpers.h"
#include "graph/BeatClock.h"
#include "graph/TextFit.h"
#include "graph/rk_constants.h"

namespace {

const ofColor kAccent(0, 175, 190);
const ofColor kConfirm(46, 190, 120);
const ofColor kTempo(226, 174, 64);
const ofColor kHint(100, 110, 120);

// How long "Saved!" stays under SAVE SETTINGS, in seconds.
constexpr float kSavedMessageSeconds = 3.0f;

// The order must follow the values of SettingsField, since the drawing loop uses the field number
// as index. The array is sized by kSettingsFieldCount, so a field added without a text here would
// leave a null pointer, from which no std::string may be made.
const std::array<const char*, kSettingsFieldCount> kFieldTooltips = {
    "Edit OSC input port",     "Edit OSC output port", "Edit graph render width",      "Edit graph render height",
    "Edit BPM",                "Edit OSC output address", "Edit default composition path",
};

}  // namespace

// ---- The OSC input port ----

std::string ofApp::oscPortProblem() const {
    // An empty result means that the port is open. Otherwise the text starts with "not open",
    // followed by the receiver's last error if it has one; the same text serves the note in the
    // field and its tooltip.
    if (oscReceiver.isListening()) return std::string();
    std::string text = "not open";
    if (!oscReceiver.getLastError().empty()) text += ": " + oscReceiver.getLastError();
    return text;
}

// ---- Geometry ----

float ofApp::settingsLabelColumnWidth() const { return settingsColumnWidth(widestSettingsLabel(uiFont)); }

float ofApp::settingsContentHeight() const {
    // The leading :: selects the free function of the same name; without it the lookup would stop
    // at this member, which takes no arguments. Whether the page has one or two columns depends on
    // the window width, so the height has to be asked for again after a resize.
    return ::settingsContentHeight(settingsTwoColumns(float(ofGetWidth()), settingsLabelColumnWidth()));
}

// The layout is computed afresh at each call and not cached. Drawing, presses and drags thus hit
// the same rectangles as long as the window and the scroll haven't changed between them.
SettingsLayout ofApp::layoutSettingsScreen() const {
    return computeSettingsLayout(float(ofGetWidth()), settingsScreen->settingsScroll, widestSettingsLabel(uiFont));
}

// To be called after anything that changes the scroll, the window size or the height of the
// content, since a scroll that was in range before may no longer be.
void ofApp::clampSettingsScroll() {
    settingsScreen->settingsScroll =
        clampSettingsScrollValue(settingsScreen->settingsScroll, settingsContentHeight(), float(ofGetHeight()));
}

// ---- Fields ----

void ofApp::refreshSettingsFields() {
    // The fields are filled from the live state, so text typed but not committed is replaced. The
    // ports come from the receiver and the sender themselves, not from a stored copy.
    settingsScreen->settingsFields[size_t(SettingsField::OscPortIn)] = ofToString(oscReceiver.getPort());
    settingsScreen->settingsFields[size_t(SettingsField::OscPortOut)] = ofToString(oscSender.getPort());
    settingsScreen->settingsFields[size_t(SettingsField::RenderWidth)] = ofToString(renderWidth);
    settingsScreen->settingsFields[size_t(SettingsField::RenderHeight)] = ofToString(renderHeight);
    // The tempo may hold a fraction; the field shows its whole part.
    settingsScreen->settingsFields[size_t(SettingsField::Bpm)] = ofToString(int64_t(bpm));
    // Without a host the field offers the local address. That is only text until the fields are
    // committed, when it is passed to the sender like a typed one.
    settingsScreen->settingsFields[size_t(SettingsField::OscIpOut)] =
        oscSender.getHost().empty() ? "127.0.0.1" : oscSender.getHost();
    // The fallback path works the same way: defaultCompoPath stays empty until a commit takes over
    // the text shown here.
    settingsScreen->settingsFields[size_t(SettingsField::DefaultCompo)] =
        defaultCompoPath.empty() ? "savefiles/data.xml" : defaultCompoPath;

    settingsScreen->settingsFieldFocus = -1;
    resetLiveOutputsSection();

    // Outputs whose monitor is back may open their windows again (in the next update).
    refreshMonitors();
    bool regained = false;
    for (LiveOutput& output : liveOutputs) {
        // Only outputs that are enabled, have no window and were marked as having lost their
        // monitor are candidates; the others keep their state.
        if (!output.enabled || output.window || !output.monitor_lost) continue;
        // A virtual output needs no monitor, so its mark is cleared without a search.
        if (output.virtual_monitor || findMonitorIndex(output) >= 0) {
            output.monitor_lost = false;
            regained = true;
        }
    }
    // One sync after the loop covers all outputs that came back, and none is made when nothing
    // changed.
    if (regained) syncOutputWindows();

    refreshOutputFields();
    // The window may have been resized since the screen was last shown, so the old scroll is
    // brought back into range.
    clampSettingsScroll();
}

void ofApp::commitSettingsFields() {
    // An empty result means "leave this setting as it is", for an empty field as well as for a
    // number too large. Each use below therefore tests it before applying.
    const auto number = [this](SettingsField field) -> std::optional<int32_t> {
        const std::string& text = settingsScreen->settingsFields[size_t(field)];
        if (text.empty()) return std::nullopt;
        // Digits only, so never negative; a number too long for an int is left alone.
        const std::optional<int32_t> value = parseSettingsInt(text);
        if (!value) ofLogWarning("settings") << settingsFieldLabel(int32_t(field)) << " " << text << " is too large";
        return value;
    };
    if (const auto port = number(SettingsField::OscPortIn)) startOscReceiver(oscReceiver, *port);
    // The port is set with the present host, and further down the host is set with the present
    // port. In this order the second setup carries the port just entered and doesn't bring back
    // the old one.
    if (const auto port = number(SettingsField::OscPortOut)) oscSender.setup(oscSender.getHost(), *port, false);
    const auto width = number(SettingsField::RenderWidth);
    const auto height = number(SettingsField::RenderHeight);
    // The single & is deliberate in effect: both setters run even when the width is refused, which
    // && would prevent. An empty field counts as taken. Width refused and height accepted gives
    // false & true, so the message appears although the new height is in use.
    const bool sizeTaken = (!width || setRenderWidth(*width)) & (!height || setRenderHeight(*height));
    if (!sizeTaken) {
        // Said on the screen as well as in the log: the fields go back to the
        // size in use.
        settingsScreen->settingsMessage = renderSizeProblem(width.value_or(renderWidth), height.value_or(renderHeight));
        // The explanation can come back empty although a setter refused, so a general text makes
        // sure that something is shown.
        if (settingsScreen->settingsMessage.empty())
            settingsScreen->settingsMessage = "render size refused; see the log";
        settingsScreen->settingsMessageTime = ofGetElapsedTimef();
    }
    if (const auto tempo = number(SettingsField::Bpm)) setBpm(float(*tempo));

    const std::string& host = settingsScreen->settingsFields[size_t(SettingsField::OscIpOut)];
    if (!host.empty()) {
        oscSender.setup(host, oscSender.getPort(), false);
        ofConsole("OSC IP Out set to: " + host);
    }
    const std::string& compo = settingsScreen->settingsFields[size_t(SettingsField::DefaultCompo)];
    if (!compo.empty()) {
        defaultCompoPath = compo;
        ofConsole("Default compo set to: " + compo);
    }
    refreshOutputFields();
    // Saving comes after all values have been applied, because it is the live state that they were
    // written to.
    saveSettings();
    settingsScreen->settingsFieldFocus = -1;
}

// Only x counts, so the pointer may leave the slider upwards or downwards during a drag. Nothing
// is saved here; that happens when the button is released.
void ofApp::setTransitionDurationFromSlider(float x, const SettingsLayout& layout) {
    canvas.setTransitionDuration(transitionDurationAt(layout.transitionSlider, x));
}

void ofApp::takeBrowsedDefaultCompo() {
    // The flag is read with acquire before the path is touched, since the dialog runs on another
    // thread. Until the flag is set the path belongs to that thread.
    if (!settingsScreen->defaultCompoChooser.ready.load(std::memory_order_acquire)) return;
    const std::string path = settingsScreen->defaultCompoChooser.path;
    // The path has been copied by now. Clearing the flag any earlier would give up the claim to it
    // while it was still being read.
    settingsScreen->defaultCompoChooser.ready.store(false, std::memory_order_release);
    // The field and the live path are set together so that they agree. The settings file isn't
    // written here.
    settingsScreen->settingsFields[size_t(SettingsField::DefaultCompo)] = path;
    defaultCompoPath = path;
    ofConsole("Default compo selected: " + path);
}

// ---- Input ----

void ofApp::settingsMousePressed(float x, float y, int button) {
    // The audio section and the live outputs get the press first, and a true result ends the
    // handling. The order matters because the code after them clears the field focus for every
    // press it receives.
    if (settingsAudioMousePressed(x, y)) return;
    if (liveOutputsMousePressed(x, y, button)) return;

    const SettingsLayout l = layoutSettingsScreen();
    // Any press that reaches the panel ends editing; the typed text stays in
    // the field until the fields are filled again.
    settingsScreen->settingsFieldFocus = -1;
    // Editing starts with the caret behind the last character: "9000" puts it at 4.
    const auto focus = [this](SettingsField field) {
        settingsScreen->settingsFieldFocus = int32_t(field);
        settingsScreen->settingsFieldCaret = int32_t(settingsScreen->settingsFields[size_t(field)].size());
    };
    // The numeric fields hold the first values of SettingsField, so the loop index can be cast
    // directly. The two text fields come after them and are tested separately below.
    for (int32_t i = 0; i < kSettingsNumericFields; ++i) {
        if (l.fields[size_t(i)].inside(x, y)) {
            focus(SettingsField(i));
            return;
        }
    }
    if (l.autotap.inside(x, y)) {
        tapTempo();
    } else if (l.spout.inside(x, y)) {
        // Only the live switch is flipped; no settings file is written for it here. The same goes
        // for NDI.
        senders.spouton = !senders.spouton;
    } else if (l.ndi.inside(x, y)) {
        senders.ndion = !senders.ndion;
    } else if (l.fields[size_t(SettingsField::OscIpOut)].inside(x, y)) {
        focus(SettingsField::OscIpOut);
    } else if (l.fields[size_t(SettingsField::DefaultCompo)].inside(x, y)) {
        focus(SettingsField::DefaultCompo);
    } else if (l.browse.inside(x, y)) {
        // The dialog runs on its worker; the update takes the chosen file.
        settingsScreen->defaultCompoChooser.start("Select default composition XML");
    } else if (l.save.inside(x, y)) {
        // This writes the live state. Text still standing in a field isn't taken over by this
        // press; that is the work of commitSettingsFields.
        saveSettings();
        settingsScreen->settingsMessage = "Saved!";
        settingsScreen->settingsMessageTime = ofGetElapsedTimef();
    }
}

void ofApp::settingsMouseDragged(float x, float y, int button) {
    // A tile drag in the wall tab takes the movement before the sliders see it.
    if (wallMouseDragged(x, y, button)) return;
    const SettingsLayout l = layoutSettingsScreen();
    if (settingsScreen->draggingTransition) {
        setTransitionDurationFromSlider(x, l);
    } else if (settingsScreen->draggingNoiseGate) {
        setAudioNoiseGate(noiseGateAt(l.noiseGateSlider, x));
    } else if (settingsScreen->draggingGain) {
        setAudioInputGain(gainAt(l.gainSlider, x));
    }
}

bool ofApp::settingsMouseReleased(int button) {
    if (wallMouseReleased(button)) return true;
    bool ended = false;
    // All three slider flags are treated alike: a set one is cleared and the settings are saved.
    // Saving here and not in the drag handler means one write per drag, however many movements it
    // had. The button isn't compared, so releasing any button ends a slider drag.
    for (bool* drag :
         {&settingsScreen->draggingTransition, &settingsScreen->draggingNoiseGate, &settingsScreen->draggingGain}) {
        if (!*drag) continue;
        *drag = false;
        saveSettings();
        ended = true;
    }
    return ended;
}

void ofApp::settingsMouseScrolled(float x, float y, float scrollY) {
    if (liveOutputsMouseScrolled(x, y, scrollY)) return;
    // A positive scrollY moves the page back towards its top, 36 pixels per unit: a scroll of 100
    // becomes 64. The clamp right after it stops the page at both ends.
    settingsScreen->settingsScroll -= scrollY * 36.0f;
    clampSettingsScroll();
}

// ---- Drawing ----

void ofApp::drawSettingsScreen() {
    const float w = float(ofGetWidth());
    const float h = float(ofGetHeight());
    // The clip holds until the end of the method, so it covers the audio and live output sections
    // as well. It keeps scrolled content out of the top 44 pixels; in a window 810 high, 766
    // remain.
    ScopedScissor scissor(ofRectangle(0.0f, 44.0f, w, h - 44.0f));
    const SettingsLayout l = layoutSettingsScreen();

    drawPanelCard(l.panel, "SETTINGS", "settings.xml");

    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    const auto label = [&](const char* text, const ofRectangle& row, const ofColor& colour) {
        ofSetColor(colour);
        uiFont.drawString(text, l.labelX, row.y + 21.0f);
    };
    for (int32_t i = 0; i < kSettingsFieldCount; ++i) {
        const ofRectangle& field = l.fields[size_t(i)];
        const bool focused = settingsScreen->settingsFieldFocus == i;
        label(settingsFieldLabel(i), field, ofColor(200));
        ofFill();
        ofSetColor(focused ? ofColor(40, 48, 56) : ofColor(20, 25, 30));
        ofDrawRectRounded(field, 4.0f);
        ofNoFill();
        ofSetLineWidth(focused ? 2.0f : 1.0f);
        ofSetColor(focused ? kAccent : ofColor(60, 70, 80));
        ofDrawRectRounded(field, 4.0f);
        ofSetLineWidth(1.0f);
        ofFill();
        // A text longer than the field shows the part around the caret.
        const std::string& text = settingsScreen->settingsFields[size_t(i)];
        // A field without focus is treated as having its caret at 0, so a long text shows its
        // beginning.
        const int32_t caret = focused ? settingsScreen->settingsFieldCaret : 0;
        const auto [from, to] = visibleTextRange(uiFont, text, caret, field.width - 12.0f);
        const std::string shown = text.substr(size_t(from), size_t(to - from));
        ofSetColor(255);
        uiFont.drawString(shown, field.x + 6.0f, field.y + 21.0f);
        // The caret index counts from the start of the whole text, but only the visible part is
        // drawn. With the visible part starting at 10 and the caret at 14, it stands after the
        // fourth visible character.
        if (focused) drawTextCaret(uiFont, shown, caret - from, field.x + 6.0f, field.getCenter().y, 20.0f);
        if (i == int32_t(SettingsField::OscPortIn) && !focused && !oscReceiver.isListening()) {
            // The port could not be opened (another program or instance holds
            // it): said in the field, right of the number.
            const float textX = field.x + 12.0f + uiFont.stringWidth(shown);
            // The note gets what is left between the number and the right edge. A field at x 100,
            // 200 wide, with a number of 40 pixels starts the note at 152 and leaves 142 pixels
            // for it.
            const FittedText note = fitTextToWidth(oscPortProblem(), field.getRight() - 6.0f - textX, "...",
                                                   [this](const std::string& t) { return uiFont.stringWidth(t); });
            ofSetColor(230, 80, 70);
            uiFont.drawString(note.text, textX, field.y + 21.0f);
        }
        // Unlike the note in the field, the tooltip reports the problem during editing too, since
        // it takes no room from the typed text.
        const bool portProblem = i == int32_t(SettingsField::OscPortIn) && !oscReceiver.isListening();
        tooltipAtRect(portProblem ? "OSC input port " + oscPortProblem() : std::string(kFieldTooltips[size_t(i)]),
                      field);
    }

    drawButton(l.autotap, "AUTOTAP", false, true, kTempo);

    label("Spout Output", l.spout, ofColor(200));
    drawButton(l.spout, senders.spouton ? "ON" : "OFF", senders.spouton, true, kConfirm);
    tooltipAtRect("Toggle Spout output", l.spout);
    label("NDI Output", l.ndi, ofColor(200));
    drawButton(l.ndi, senders.ndion ? "ON" : "OFF", senders.ndion, true, kConfirm);
    tooltipAtRect("Toggle NDI output", l.ndi);

    drawButton(l.browse, "BROWSE", false, true, kAccent);

    label("Active Compo:", l.activeCompo, kAccent);
    ofSetColor(150);
    uiFont.drawString(sessionPath.empty() ? std::string("none") : ofFilePath::getFileName(sessionPath), l.fieldX,
                      l.activeCompo.y + 21.0f);

    drawButton(l.save, "SAVE SETTINGS", true, true, kAccent);
    // A time of 0 means that there is no message. One set at 10 seconds is drawn until 13, then
    // the time returns to 0 and the comparison is skipped from the next frame on. Refused render
    // sizes use the same message and the same duration.
    if (settingsScreen->settingsMessageTime > 0.0f) {
        if (ofGetElapsedTimef() - settingsScreen->settingsMessageTime < kSavedMessageSeconds) {
            ofSetColor(0, 135, 150);
            const float textWidth = uiFont.stringWidth(settingsScreen->settingsMessage);
            uiFont.drawString(settingsScreen->settingsMessage, l.save.getCenter().x - textWidth / 2.0f,
                              l.save.getBottom() + 20.0f);
        } else {
            settingsScreen->settingsMessageTime = 0.0f;
        }
    }
    ofPopStyle();

    drawAudioInSection(l);

    // The hint is tied to the focus, so it goes away as soon as a press or a commit ends the
    // editing.
    if (settingsScreen->settingsFieldFocus >= 0) {
        ofPushStyle();
        ofSetColor(kHint);
        uiFont.drawString("Enter to apply | Click outside to cancel", l.panel.x + 15.0f, l.panel.getBottom() - 10.0f);
        ofPopStyle();
    }

    drawLiveOutputsSection();

    // The page is often taller than the window (+ ADD and the transition lie
    // below the fold at 1440 x 810): the scrollbar says there is more below.
    const SettingsScrollbar bar = settingsScrollbar(w, h, settingsContentHeight(), settingsScreen->settingsScroll);
    // A track without area stands for a page that needs no scrollbar, and then nothing is drawn.
    if (bar.track.getArea() > 0.0f) {
        ofPushStyle();
        ofFill();
        ofSetColor(90, 100, 110, 60);
        ofDrawRectRounded(bar.track, 3.0f);
        ofSetColor(100, 110, 120);
        ofDrawRectRounded(bar.thumb, 3.0f);
        ofPopStyle();
    }
}
