// Loading and saving compositions: the canvas side of the composition codec.
#include "composition/BoxBudget.h"
#include "composition/CompositionXml.h"
#include "composition/PresetXml.h"
#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/xml.h"


bool RKboxgroup::loadComposition(const std::string& path) {
    ofXml document;
    if (!document.load(path)) {
        ofLogError("RKboxgroup") << "composition '" << ofLogExcerpt(path)
                                 << "' could not be read; the graph is left as it was";
        return false;
    }
    if (!isCompositionDocument(document)) {
        ofLogError("RKboxgroup") << "composition '" << ofLogExcerpt(path)
                                 << "' holds no activerender or box element; the graph is left as it was";
        return false;
    }
    // Counted before anything is made: a load past the limit changes nothing.
    const int64_t wouldCreate = countBoxesToCreate(document);
    if (wouldCreate > kMaxGraphBoxes) {
        ofLogError("RKboxgroup") << boxLimitRefusal("composition '" + ofLogExcerpt(path) + "'", 0, wouldCreate);
        return false;
    }
    CompositionContent content = readCompositionXml(document, createBoxOfKind);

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
    // Every preset of the tree writes its own file where its directory says.
    // Before anything is written, each gets a file of its own inside the data
    // folder (a second preset naming the same file, or one leading outside,
    // gets a fresh group path), so the composition names the files that will
    // really hold the nested graphs.
    std::vector<std::string> presetFiles;
    claimPresetFiles(boxes, presetFiles, "RKboxgroup");

    const int32_t active = activeRenderIndexRef ? *activeRenderIndexRef : 0;
    const ofXml document = writeCompositionXml(boxes, active);
    const std::string folder = ofFilePath::getEnclosingDirectory(path);
    bool saved = ofDirectory::createDirectory(folder, false, true) && document.save(path);
    if (!saved) ofLogError("RKboxgroup") << "composition could not be saved to '" << ofLogExcerpt(path) << "'";

    // The shown preset keeps the view the user is looking at in its own file.
    if (!groupPath.empty()) {
        if (RKbox_preset* preset = getActivePreset()) {
            preset->viewZoom = viewZoom;
            preset->viewPanX = viewPan.x;
            preset->viewPanY = viewPan.y;
        }
    }

    // The preset files are written even when the composition could not be:
    // the nested graphs are kept wherever possible.
    for (RKbox* box : boxes) {
        if (auto* preset = dynamic_cast<RKbox_preset*>(box)) saved = preset->savePreset() && saved;
    }
    return saved;
}
