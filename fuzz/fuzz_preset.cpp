// A preset file as a preset box reads it: the XML, the inner boxes with their
// parameters by position, the exposure tables, exposed inputs, links, the
// active index and the view, as one composition load; then the document
// written back, as the file a save writes and as a document. Inner presets
// are real preset boxes (a file they name is read only when it exists, which
// in the empty data folder set here no relative name does); the other kinds
// are plain boxes, so no device, decoder or GL call is reached.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "composition/CompositionFiles.h"
#include "composition/PresetXml.h"
#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        ofSetConsoleSink([](const std::string&) {});
        ofSetLogLevel(OF_LOG_FATAL_ERROR);
        // Shared by every run and left empty: nothing here writes a file.
        const auto root = std::filesystem::temp_directory_path() / "morvane-fuzz-empty-data";
        std::filesystem::create_directories(root);
        ofSetDataPathRoot(root.string());
        return true;
    }();
    (void)quiet;
    CompositionLoad load;
    ofXml doc;
    if (!doc.parse(std::string(reinterpret_cast<const char*>(data), size), compositionXmlLimits())) return 0;
    RKbox_preset preset;
    preset.setup("", "fuzz");
    readPresetXml(doc, preset, [](BoxKind kind) -> RKbox* {
        if (kind == BoxKind::preset) return new RKbox_preset();
        return new RKbox();
    });
    (void)writePresetXml(preset);
    {
        // The file's text is made and measured but never replaces anything.
        std::vector<CompositionText> texts;
        writePresetTexts(preset, texts);
        (void)checkCompositionTexts(texts);
    }
    preset.clear();
    return 0;
}
