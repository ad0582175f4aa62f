// What the tool reports about itself: the GL identification read at start-up,
// the SYSTEM status rows and their text lines, and the census of framebuffers
// and capture sources. Everything but the GL strings is rebuilt on each call.
#include "app/ofApp.h"
#include "graph/GpuMemoryBudget.h"
#include "graph/MediaPassCounters.h"
#include "graph/RKbox.h"
#include "graph/rk_constants.h"
#include "media/RKCameraCaptureSource.h"
#include "media/RKbox_ndi.h"
#include "screens/DebugReadouts.h"
#include "screens/StatusRows.h"

namespace {

// Number text with a set count of decimals: fixed(3.14159f, 2) gives "3.14".
std::string fixed(float value, int decimals) { return ofToString(value, decimals); }

}  // namespace

// Asks for the string only when a GL context is current. A null or empty answer also becomes
// "unknown", so callers get printable text in every case. The returned std::string is a copy and
// does not depend on the driver's buffer.
std::string glString(uint32_t name) {
    const GLubyte* text = ofHasCurrentGLContext() ? glGetString(GLenum(name)) : nullptr;
    if (text == nullptr || *text == 0) return "unknown";
    return reinterpret_cast<const char*>(text);
}

// Stores the four strings in members, which buildStatusRows later reads without touching GL. It
// has to run with a current context, or "unknown" is what gets stored and shown.
void ofApp::printGlInfo() {
    glVendor = glString(GL_VENDOR);
    glRenderer = glString(GL_RENDERER);
    glVersion = glString(GL_VERSION);
    glslVersion = glString(GL_SHADING_LANGUAGE_VERSION);
    ofLogNotice("gpu") << "renderer: " << glRenderer;
    ofLogNotice("gpu") << "vendor:   " << glVendor;
    ofLogNotice("gpu") << "gl:       " << glVersion;
    ofLogNotice("gpu") << "glsl:     " << glslVersion;
}

// Only the first row of each section passes a title here; the rows after it pass an empty one, so
// a row inserted above a titled row lands in the section before. The final argument, where given
// as true, marks a detail of the row above, such as the audio share of the update time.
std::vector<StatusRow> ofApp::buildStatusRows() const {
    std::vector<StatusRow> rows;
    addStatusRow(rows, "SYSTEM", "GPU", glRenderer);
    addStatusRow(rows, "", "driver", glVendor + "  |  GL " + glVersion, true);
    addStatusRow(rows, "", "render size", std::to_string(renderWidth) + " x " + std::to_string(renderHeight));
    const std::string compo = ofFilePath::getFileName(sessionPath);
    addStatusRow(rows, "", "compo", compo.empty() ? "none" : compo);

    const int32_t count = canvas.getBoxCount();
    addStatusRow(rows, "GRAPH", "boxes", std::to_string(count));
    std::string activeName = "none";
    // The index can be negative, past the end or point at an empty slot. The name then stays
    // "none" while the raw index is still printed, for example "#-1  none".
    if (activeRenderIndex >= 0 && activeRenderIndex < count && canvas.boxes[size_t(activeRenderIndex)]) {
        activeName = canvas.boxes[size_t(activeRenderIndex)]->nombre;
    }
    addStatusRow(rows, "", "active render", "#" + std::to_string(activeRenderIndex) + "  " + activeName);
    addStatusRow(rows, "", "active sequence", canvas.gallery.galleryOn ? "ON - every box at full rate" : "off");
    addStatusRow(rows, "", "transition",
                 transitionStatusText(canvas.getTransitionType(), canvas.getTransitionDuration(),
                                      canvas.getTransitionProgress()));

    const FrameProfile& frame = frameProfile;
    addStatusRow(rows, "FRAME (CPU ms)", "update", fixed(frame.updateMs, 2) + "   peak " + fixed(frame.updatePeakMs, 2));
    addStatusRow(rows, "", "audio", fixed(frame.audioMs, 2), true);
    addStatusRow(rows, "", "graph", fixed(frame.graphMs, 2), true);
    addStatusRow(rows, "", "MIDI", fixed(frame.midiMs, 2), true);
    // The Spout and NDI send of the active render, named for what it times:
    // output windows draw in their own events, not here.
    addStatusRow(rows, "", "sender (Spout, NDI)", fixed(frame.outputsMs, 2), true);
    addStatusRow(rows, "", "OSC", fixed(frame.oscMs, 2), true);
    addStatusRow(rows, "", "draw", fixed(frame.drawMs, 2) + "   peak " + fixed(frame.drawPeakMs, 2));
    addStatusRow(rows, "", "fps", fixed(ofGetFrameRate(), 1) + "   budget 16.67 ms at 60");

    // Times are stored by phase index but listed in another order: index 2, the main graph, comes
    // before index 1, the group view. Keep each label with its index when moving rows.
    const std::array<float, 5>& phases = canvas.phaseTimesMs;
    addStatusRow(rows, "GRAPH UPDATE (CPU ms)", "parameters", fixed(phases[0], 2));
    addStatusRow(rows, "", "main graph", fixed(phases[2], 2));
    addStatusRow(rows, "", "group view", fixed(phases[1], 2));
    addStatusRow(rows, "", "cue draft", fixed(phases[3], 2));
    addStatusRow(rows, "", "transition", fixed(phases[4], 2));
    addStatusRow(rows, "", "media passes",
                 std::to_string(mediaPassesRenderedLastFrame) + " drawn, " +
                     std::to_string(mediaPassesSkippedLastFrame) + " skipped");

    // Names of the boxes that exist now, handed over beside the stored profiles. Empty slots are
    // left out, so a position in this list is not a box index.
    std::vector<std::string> liveNames;
    liveNames.reserve(canvas.boxes.size());
    for (const RKbox* box : canvas.boxes) {
        if (box) liveNames.push_back(box->nombre);
    }
    appendSlowestBoxRows(rows, canvas.boxProfiles, liveNames);
    return rows;
}

// Built from the same rows as the panel, so a row added to buildStatusRows appears in both.
std::vector<std::string> ofApp::drawProfileLines() const { return statusRowLines(buildStatusRows()); }

// Takes a snapshot for the panel: framebuffer figures first, then one row per open camera device,
// then a row for each Kinect or NDI box, and last the transition state.
DebugReport ofApp::buildDebugReport() const {
    DebugReport report;
    report.renderWidth = renderWidth;
    report.renderHeight = renderHeight;
    report.boxCount = canvas.getBoxCount();
    for (const RKbox* box : canvas.boxes) {
        // Counts each box's own framebuffer, and only once it is allocated; boxes that have not
        // created one add nothing.
        if (box && box->fbo.isAllocated()) ++report.fboCount;
    }
    // Worked out from the count and the current render size, not measured, so a framebuffer of
    // another size is counted as if it had the render size.
    report.estimatedBytes = estimateTargetBytes(renderWidth, renderHeight, report.fboCount);
    report.gpuBudgetBytes = gpuMemoryBudget().limit();
    report.gpuBudgetUsedBytes = gpuMemoryBudget().used();
    report.gpuRefusedPictures = gpuMemoryBudget().refusedNow();

    // Cameras are listed per device, not per box, with the number of holders in users; three
    // holders of device 0 give one /dev/video0 row with users 3.
    for (const auto& [device, holders] : captureSourceCensus()) {
        DebugSourceRow row;
        row.kind = "CAM";
        row.name = "/dev/video" + std::to_string(device);
        // The holder count is a long, so it is capped before the narrowing cast to keep it from
        // wrapping.
        row.users = int32_t(std::min<long>(holders, INT32_MAX));
        row.running = true;
        report.sources.push_back(std::move(row));
    }
    for (const RKbox* box : canvas.boxes) {
        if (!box) continue;
        // Kinect boxes are told by their type number and NDI boxes by their class. The else keeps
        // a box to one row at most, and boxes of other kinds add none.
        if (box->getTipo() == int32_t(BoxKind::kinect2)) {
            // This build has no Kinect capture back end.
            DebugSourceRow row;
            row.kind = "KINECT";
            row.name = box->nombre;
            row.status = "NO DRIVER";
            row.running = false;
            report.sources.push_back(std::move(row));
        } else if (const auto* ndi = dynamic_cast<const RKbox_ndi*>(box)) {
            // Both conditions are needed: a sender must be chosen and the receiver must have no
            // status message. A box with a sender name but a message pending is therefore listed
            // as "not connected".
            const bool connected = !ndi->senderName.empty() && ndi->receiverStatus().empty();
            DebugSourceRow row;
            row.kind = "NDI";
            row.name = box->nombre;
            row.status = connected ? ndi->senderName : "not connected";
            row.running = connected;
            report.sources.push_back(std::move(row));
        }
    }
    report.transitionProgress = canvas.getTransitionProgress();
    report.transitionDuration = canvas.getTransitionDuration();
    report.transitionType = canvas.getTransitionType();
    return report;
}
