// Loading and saving compositions: the canvas side of the composition codec.
#include <algorithm>

#include "composition/CompositionXml.h"
#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/xml.h"

namespace {

// A directory the box factory turns into a box of `kind`, so that the factory
// stays the one place that knows which class each kind is.
const char* factoryDirectoryFor(BoxKind kind) {
    switch (kind) {
        case BoxKind::shader: return "kind.frag";
        case BoxKind::image: return "kind.png";
        case BoxKind::video: return "kind.mov";
        case BoxKind::cam: return "cam";
        case BoxKind::spout: return "spoutReceiver";
        case BoxKind::preset: return "kind.xml";
        case BoxKind::framedifference: return "framedifference";
        case BoxKind::ndi: return "ndiReceiver";
        case BoxKind::kinect2: return "kinect2";
        case BoxKind::pointercloud: return "pointercloud";
        case BoxKind::camdepth: return "camdepth";
        case BoxKind::paint: return "paint";
    }
    return "";
}

RKbox* makeBoxOfKind(BoxKind kind) { return RKboxgroup::createBoxForPath(factoryDirectoryFor(kind)); }

}  // namespace

bool RKboxgroup::loadComposition(const std::string& path) {
    ofXml document;
    if (!document.load(path)) {
        ofLogError("RKboxgroup") << "composition '" << path << "' could not be read; the graph is left as it was";
        return false;
    }
    CompositionContent content = readCompositionXml(document, makeBoxOfKind);

    clear();
    boxes = std::move(content.boxes);
    if (activeRenderIndexRef) *activeRenderIndexRef = content.activeRender;
    // The index is already in place, so this only points the transition at the
    // active box; no crossfade or morph runs.
    switchRootRender(content.activeRender);
    ensureUniqueUids();
    return true;
}

bool RKboxgroup::saveComposition(const std::string& path) {
    // Preset boxes write their own files where their directory says; one that
    // would write outside the data folder gets a fresh group path before the
    // composition names it.
    const auto takenPresetPath = [this](const std::string& candidate) {
        return std::any_of(boxes.begin(), boxes.end(), [&](RKbox* box) {
            return dynamic_cast<RKbox_preset*>(box) != nullptr && box->directory == candidate;
        });
    };
    for (RKbox* box : boxes) {
        if (dynamic_cast<RKbox_preset*>(box) != nullptr) {
            box->directory = confinePresetDirectory(box->directory, "RKboxgroup", takenPresetPath);
        }
    }

    const int32_t active = activeRenderIndexRef ? *activeRenderIndexRef : 0;
    const ofXml document = writeCompositionXml(boxes, active);
    const std::string folder = ofFilePath::getEnclosingDirectory(path);
    const bool saved = ofDirectory::createDirectory(folder, false, true) && document.save(path);
    if (!saved) ofLogError("RKboxgroup") << "composition could not be saved to '" << path << "'";

    // The shown preset keeps the view the user is looking at in its own file.
    if (!groupPath.empty()) {
        if (RKbox_preset* preset = getActivePreset()) {
            preset->viewZoom = viewZoom;
            preset->viewPanX = viewPan.x;
            preset->viewPanY = viewPan.y;
        }
    }
    return saved;
}
