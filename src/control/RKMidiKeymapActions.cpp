// What a fired binding does on the canvas, the box the shader-stepping
// actions start from, and the search for a shader file by a query.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "control/RKMidiKeymap.h"
#include "graph/BoxParameter.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/utils.h"

namespace {

// Whether a path names an existing file or folder; relative paths are taken
// against the data folder.
bool fileExistsOrInData(const std::string& path) {
    // An empty path is refused before it is joined to the data folder, where it could stand for
    // the folder itself.
    if (path.empty()) return false;
    std::error_code ec;
    // With an error code passed in, a failed lookup comes back as false instead of throwing.
    return std::filesystem::exists(ofToDataPath(path), ec);
}

}  // namespace

// Runs once for each binding that dispatchEvent matches to a message. The value lies in 0..1,
// since newMidiMessage divides by 127 and clamps. Only Parameter, and Bypass and Pause on a CC,
// read it; the other actions treat the call as a plain trigger.
void RKMidiKeymap::fireBinding(const MidiBinding& b, float v) {
    if (!canvas) return;
    const bool isCc = b.type == "cc";
    switch (b.action) {
        case MidiAction::Bypass:
            if (isCc) {
                // A CC sets the state from its position instead of toggling, so repeated values
                // are harmless: 64 gives 64/127 = 0.504 and switches on, 63 gives 0.496 and
                // switches off. A note has no position and toggles on each press.
                canvas->setBypassByName(b.box, v > 0.5f);
            } else {
                canvas->toggleBypassByName(b.box);
            }
            break;
        case MidiAction::Pause:
            if (isCc) {
                canvas->setOnoffByName(b.box, v > 0.5f);
            } else {
                canvas->toggleOnOffByName(b.box);
            }
            break;
        case MidiAction::SelectOpenBox:
            canvas->selectBoxByName(b.box);
            break;
        case MidiAction::Parameter: {
            // The selected box is tried first and the named box only when that returns false, so
            // one message never sets both. Bindings learned from the inspector carry no box name
            // and depend on the first call.
            const bool viaOpen = canvas->setSelectedParam(b.parameterindex, v);
            const bool viaName = !viaOpen && canvas->setParamByBoxName(b.box, b.parameterindex, v);
            if (traceOn()) {
                const BoxParameter* p =
                    canvas->getSelectedBox() ? canvas->getSelectedBoxParam(b.parameterindex) : nullptr;
                ofLogNotice("midi") << "  PARAMETER index=" << b.parameterindex
                                    << " openBox=" << (canvas->getSelectedBox() ? 1 : 0)
                                    << " name=" << (p ? p->name : std::string("<none>"))
                                    << " movtype=" << (p ? p->movtype : -1) << " viaOpen=" << (viaOpen ? 1 : 0)
                                    << " viaName=" << (viaName ? 1 : 0) << " value=" << v;
            }
            break;
        }
        case MidiAction::NextShader:
            stepShader(+1, false);
            break;
        case MidiAction::PrevShader:
            stepShader(-1, false);
            break;
        case MidiAction::SetCueShader:
            canvas->toggleCueBoxByIndex(canvas->getFocusedRootIndex());
            break;
        case MidiAction::SetActiveShader:
        case MidiAction::SetActiveRender: {
            // Both actions do the same thing here. The index is -1 when the view holds no boxes,
            // and then nothing is selected or rendered.
            const int32_t i = currentShaderIndex();
            if (i >= 0) {
                canvas->selectBoxInView(i);
                canvas->setActiveRender(i, false);
            }
            break;
        }
        case MidiAction::NextShaderGallery:
            stepShader(+1, true);
            break;
        case MidiAction::PrevShaderGallery:
            stepShader(-1, true);
            break;
        case MidiAction::ToggleGallery:
            canvas->gallery.galleryOn = !canvas->gallery.galleryOn;
            // Turning the gallery on also switches on the boxes of the canvas; turning it off
            // leaves their states as they are.
            if (canvas->gallery.galleryOn) {
                for (RKbox* box : canvas->boxes) {
                    if (box) box->setOnoff(true);
                }
            }
            break;
        case MidiAction::BpmTap:
            if (bpmTapCallback) bpmTapCallback();
            break;
        case MidiAction::AddShaderBox: {
            // Only a path that exists is queued; the search for a query
            // happened when the binding was learned or read.
            std::string chosen;
            // The resolved path wins; the query is used only when it is itself a path that exists.
            if (fileExistsOrInData(b.shaderpath)) {
                chosen = b.shaderpath;
            } else if (fileExistsOrInData(b.shaderquery)) {
                chosen = b.shaderquery;
            }
            // A path already waiting is not queued twice. update() takes one path per call, before
            // it dispatches messages, so a box asked for now is added at a later update, and three
            // quick presses within one update add one box.
            if (!chosen.empty() &&
                std::find(pendingShaderBoxes.begin(), pendingShaderBoxes.end(), chosen) == pendingShaderBoxes.end()) {
                pendingShaderBoxes.push_back(chosen);
            }
            break;
        }
    }
}

// Falls back from the selected box to the view's active one, then to the first. Each index is
// checked against the count: with 3 boxes, selected 5 and active 1, the result is 1.
int32_t RKMidiKeymap::currentShaderIndex() const {
    if (!canvas) return -1;
    const int32_t n = canvas->getCurrentBoxCount();
    if (n <= 0) return -1;
    const int32_t selected = canvas->getSelectedIndex();
    if (selected >= 0 && selected < n) return selected;
    const int32_t active = canvas->getViewActiveIndex();
    if (active >= 0 && active < n) return active;
    return 0;
}

void RKMidiKeymap::stepShader(int32_t delta, bool activate) {
    if (!canvas) return;
    const int32_t n = canvas->getCurrentBoxCount();
    const int32_t current = currentShaderIndex();
    if (n <= 0 || current < 0) return;
    // Adding n before the second remainder keeps the result in 0..n-1, because C++ remainders keep
    // the sign: with n = 4, stepping back from 0 gives -1, then 3, then 3.
    const int32_t t = ((current + delta) % n + n) % n;
    if (canvas->selectBoxInView(t) && activate) canvas->setActiveRender(t, true);
}

std::string RKMidiKeymap::findShaderFile(const std::string& query) {
    // A query that normalizes to nothing returns before the folder walk, which reads the disk.
    if (normalizeShaderQuery(query).empty()) return {};
    return bestShaderMatch(listShaderFiles(ofToDataPath("shaders", true)), query);
}

// An exact stem beats one that merely contains the query, and within each group the smallest path
// wins, so the result does not depend on the order in which the folder was read. For "wave",
// b/wave.frag is chosen over a/bigwave.frag.
std::string RKMidiKeymap::bestShaderMatch(const std::vector<ShaderFileEntry>& files, const std::string& query) {
    const std::string q = normalizeShaderQuery(query);
    if (q.empty()) return {};
    const std::string* exact = nullptr;
    const std::string* partial = nullptr;
    for (const ShaderFileEntry& file : files) {
        if (file.stem == q) {
            if (!exact || file.path < *exact) exact = &file.path;
        } else if (file.stem.find(q) != std::string::npos) {
            if (!partial || file.path < *partial) partial = &file.path;
        }
    }
    if (exact) return *exact;
    if (partial) return *partial;
    return {};
}

std::vector<RKMidiKeymap::ShaderFileEntry> RKMidiKeymap::listShaderFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<ShaderFileEntry> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    // A recursive iterator that does not follow links to folders, so a link
    // back up the tree cannot make the walk endless.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        // An error here skips only this entry, since increment() writes ec again before the loop
        // tests it.
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        const size_t dot = name.rfind('.');
        // The npos test must come first: npos + 1 wraps to 0, and a file named just "frag" would
        // pass as a shader.
        if (dot == std::string::npos || ofToLower(name.substr(dot + 1)) != "frag") continue;
        files.push_back({normalizeShaderQuery(name.substr(0, dot)), fs::absolute(it->path(), ec).string()});
    }
    return files;
}
