#include "composition/CompositionFiles.h"

#include "composition/CompositionXml.h"
#include <algorithm>

#include "platform/files.h"
#include "platform/log.h"

namespace {

CompositionLoad*& currentLoad() {
    static CompositionLoad* load = nullptr;
    return load;
}

ofXmlLimits fileLimits() {
    ofXmlLimits limits;
    limits.maxBytes = kMaxCompositionFileBytes;
    limits.maxParseBytes = kMaxCompositionParseBytes;
    return limits;
}

// "1 stroke", "3 strokes".
std::string counted(uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

ofXmlLimits compositionXmlLimits() {
    ofXmlLimits limits = fileLimits();
    if (CompositionLoad* load = CompositionLoad::current()) limits.shared = &load->xmlBudget;
    return limits;
}

// ---- One load ----

CompositionLoad::CompositionLoad() : outer_(currentLoad()) { currentLoad() = this; }

CompositionLoad::~CompositionLoad() { currentLoad() = outer_; }

CompositionLoad* CompositionLoad::current() { return currentLoad(); }

void CompositionLoad::noteDropped(LoadDrop kind, uint64_t count) { dropped_[size_t(kind)] += count; }

uint64_t CompositionLoad::dropped(LoadDrop kind) const { return dropped_[size_t(kind)]; }

std::string CompositionLoad::droppedSummary() const {
    // "a", "a and b", "a, b and c".
    const auto joined = [](const std::vector<std::string>& parts) {
        std::string text;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
            text += parts[i];
        }
        return text;
    };
    std::vector<std::string> paint;
    if (const uint64_t n = dropped(LoadDrop::PaintStrokes)) paint.push_back(counted(n, "stroke", "strokes"));
    if (const uint64_t n = dropped(LoadDrop::PaintFrames)) paint.push_back(counted(n, "frame", "frames"));
    if (const uint64_t n = dropped(LoadDrop::PaintLayers)) paint.push_back(counted(n, "layer", "layers"));
    std::vector<std::string> parts;
    if (!paint.empty()) parts.push_back(joined(paint) + " past the paint bounds");
    if (const uint64_t n = dropped(LoadDrop::Boxes)) {
        parts.push_back(counted(n, "box of no known kind", "boxes of no known kind"));
    }
    if (const uint64_t n = dropped(LoadDrop::PresetFiles)) {
        parts.push_back(counted(n, "group file it could not read", "group files it could not read"));
    }
    if (parts.empty()) return {};
    return "Left out " + joined(parts) + " (see the log)";
}

void noteLoadDrop(LoadDrop kind, uint64_t count) {
    if (count == 0) return;
    if (CompositionLoad* load = CompositionLoad::current()) load->noteDropped(kind, count);
}

// ---- Saving ----

CompositionText::CompositionText(std::string where) : path(std::move(where)), pieces{kXmlDeclaration} {}

void CompositionText::append(ofXml& document) {
    // Blocks of a fixed size: the text grows without ever being copied.
    constexpr size_t kBlockBytes = size_t(1) << 20;
    document.print([this](std::string_view text) {
        while (!text.empty()) {
            if (pieces.back().size() >= kBlockBytes) {
                pieces.emplace_back();
                pieces.back().reserve(kBlockBytes);
            }
            const size_t take = std::min(text.size(), kBlockBytes - pieces.back().size());
            pieces.back().append(text.substr(0, take));
            text.remove_prefix(take);
        }
    });
    document.clear();
}

std::string CompositionText::joined() const {
    std::string text;
    for (const std::string& piece : pieces) text += piece;
    return text;
}

std::string checkCompositionTexts(const std::vector<CompositionText>& texts, std::string* refusedFile) {
    const ofXmlLimits limits = fileLimits();
    ofXmlReadBudget together(kMaxCompositionParseBytes);
    for (const CompositionText& file : texts) {
        const std::string where = ofToDataPath(file.path);
        ofXmlMeasurer measurer;
        for (const std::string& piece : file.pieces) measurer.feed(piece);
        const ofXmlShape shape = measurer.shape();
        std::string why = ofXmlLimitFailure(shape, limits);
        if (why.empty()) why = together.charge(where, shape.parseBytes());
        if (!why.empty()) {
            if (refusedFile) *refusedFile = ofFilePath::getFileName(file.path);
            return where + " could not be read back: " + why;
        }
    }
    return {};
}

bool writeCompositionTexts(const std::vector<CompositionText>& texts, std::string* failure) {
    if (failure) failure->clear();
    std::string refusedFile;
    const std::string refused = checkCompositionTexts(texts, &refusedFile);
    if (!refused.empty()) {
        ofLogError("CompositionFiles") << "not saved, and every file is kept as it was: " << refused;
        if (failure) *failure = "the show would make " + refusedFile + " too large to open again";
        return false;
    }
    bool saved = true;
    for (const CompositionText& file : texts) {
        const std::vector<std::string_view> pieces(file.pieces.begin(), file.pieces.end());
        const std::string folder = ofFilePath::getEnclosingDirectory(file.path);
        if (!ofDirectory::createDirectory(folder, false, true) || !ofWriteFileAtomic(file.path, pieces)) {
            ofLogError("CompositionFiles") << "could not save '" << file.path << "'";
            saved = false;
        }
    }
    return saved;
}
