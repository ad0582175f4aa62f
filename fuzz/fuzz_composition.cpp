// A composition file as loading reads it: the XML within the limits of
// composition files, the check that it is a composition at all, and every box
// element with its parameters and links, as one load (sharing its budgets and
// noting what it leaves out).
#include <cstddef>
#include <cstdint>
#include <string>

#include "composition/CompositionFiles.h"
#include "composition/CompositionXml.h"
#include "graph/RKbox.h"
#include "platform/log.h"
#include "platform/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        ofSetConsoleSink([](const std::string&) {});
        ofSetLogLevel(OF_LOG_FATAL_ERROR);
        return true;
    }();
    (void)quiet;
    CompositionLoad load;
    ofXml doc;
    if (!doc.parse(std::string(reinterpret_cast<const char*>(data), size), compositionXmlLimits())) return 0;
    if (!isCompositionDocument(doc)) return 0;
    CompositionContent content = readCompositionXml(doc, [](BoxKind) -> RKbox* { return new RKbox(); });
    for (RKbox* box : content.boxes) delete box;
    (void)load.droppedSummary();
    return 0;
}
