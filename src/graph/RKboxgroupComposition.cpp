// Loading and saving compositions: the canvas side of the composition codec.
#include "composition/BoxBudget.h"
#include "composition/CompositionFiles.h"
#include "composition/CompositionXml.h"
#include "composition/PresetXml.h"
#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/xml.h"

namespace {

// What a person is told of a read that failed, in a few words.
std::string failureWords(const ofXmlReadError& error) {
    switch (error.kind) {
        case ofXmlReadError::Kind::Missing:
            return "it does not exist";
        case ofXmlReadError::Kind::Unreadable:
            return "it cannot be opened";
        case ofXmlReadError::Kind::TooLarge:
            return "it is too large to read";
        case ofXmlReadError::Kind::Malformed:
            return error.cutShort ? "it is cut short" : "it is not well-formed XML";
        case ofXmlReadError::Kind::None:
            break;
    }
    return "it cannot be read";
}

}  // namespace

bool RKboxgroup::loadComposition(const std::string& path, CompositionLoadFailure* failure) {
    // Every file this load reads, and every paint document, shares its budgets.
    CompositionLoad load;
    const auto refuse = [&](bool refused, const std::string& why, const std::string& logged) {
        ofLogError("RKboxgroup") << "composition '" << ofLogExcerpt(path) << "' " << logged
                                 << "; the graph is left as it was";
        if (failure) *failure = {refused, why};
        return false;
    };
    ofXml document;
    ofXmlReadError error;
    if (!document.load(path, compositionXmlLimits(), &error)) {
        return refuse(error.kind != ofXmlReadError::Kind::Missing, failureWords(error), "could not be read");
    }
    if (!isCompositionDocument(document)) {
        return refuse(true, "it holds no composition", "holds no activerender or box element");
    }
    // Counted before anything is made: a load past the limit changes nothing.
    const int64_t wouldCreate = countBoxesToCreate(document);
    if (wouldCreate > kMaxGraphBoxes) {
        ofLogError("RKboxgroup") << boxLimitRefusal("composition '" + ofLogExcerpt(path) + "'", 0, wouldCreate);
        if (failure) *failure = {true, "it would make more than " + std::to_string(kMaxGraphBoxes) + " boxes"};
        return false;
    }
    CompositionContent content = readCompositionXml(document, createBoxOfKind);
    // The file's text is let go before the old graph is.
    document.clear();

    clear();
    boxes = std::move(content.boxes);
    if (activeRenderIndexRef) *activeRenderIndexRef = content.activeRender;
    // The index is already in place, so this only points the transition at the
    // active box; no crossfade or morph runs.
    switchRootRender(content.activeRender);
    ensureUniqueUids();

    const std::string dropped = load.droppedSummary();
    if (!dropped.empty()) {
        ofLogWarning("RKboxgroup") << "composition '" << ofLogExcerpt(path) << "': " << dropped;
        tellUser(ofFilePath::getFileName(path) + ": " + dropped);
    }
    return true;
}

bool RKboxgroup::saveComposition(const std::string& path, std::string* failure) {
    // Every preset of the tree writes its own file where its directory says.
    // Before anything is written, each gets a file of its own inside the data
    // folder (a second preset naming the same file, or one leading outside,
    // gets a fresh group path), so the composition names the files that will
    // really hold the nested graphs.
    std::vector<std::string> presetFiles;
    claimPresetFiles(boxes, presetFiles, "RKboxgroup");

    // The shown preset keeps the view the user is looking at in its own file.
    if (!groupPath.empty()) {
        if (RKbox_preset* preset = getActivePreset()) {
            preset->viewZoom = viewZoom;
            preset->viewPanX = viewPan.x;
            preset->viewPanY = viewPan.y;
        }
    }

    // Every file is made in memory and checked before any is written, so a
    // save the reader could not read back whole writes nothing at all.
    const int32_t active = activeRenderIndexRef ? *activeRenderIndexRef : 0;
    std::vector<CompositionText> texts;
    texts.push_back(writeCompositionText(path, boxes, active));
    for (RKbox* box : boxes) {
        if (auto* preset = dynamic_cast<RKbox_preset*>(box)) writePresetTexts(*preset, texts);
    }
    const bool saved = writeCompositionTexts(texts, failure);
    if (!saved) ofLogError("RKboxgroup") << "composition could not be saved to '" << ofLogExcerpt(path) << "'";
    return saved;
}
