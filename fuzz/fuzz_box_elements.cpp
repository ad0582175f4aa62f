// The elements of a composition's box that only some kinds read, which the
// composition target's plain boxes skip: the media transport of image and
// video boxes (with its transform version) and the advanced mapping state of
// shader boxes. Each is read from every `box` element, checked against its
// documented bounds and written back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mapping/MappingState.h"
#include "media/MediaTransport.h"
#include "platform/log.h"
#include "platform/xml.h"

namespace {

bool within(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        ofSetLogLevel(OF_LOG_FATAL_ERROR);
        return true;
    }();
    (void)quiet;
    ofXml doc;
    if (!doc.parse(std::string(reinterpret_cast<const char*>(data), size))) return 0;
    for (const ofXml& box : doc.getChildren("box")) {
        MediaTransport transport;
        if (readMediaState(box, transport)) {
            if (!within(transport.rangein, 0.0f, 1.0f) || !within(transport.rangeout, transport.rangein, 1.0f) ||
                !within(transport.rate, 0.25f, 4.0f) || !within(transport.volume, 0.0f, 1.0f)) {
                std::abort();
            }
            ofXml out;
            writeMediaState(out, transport);
        }
        (void)readMediaTransformVersion(box);

        MappingState mapping;
        if (loadMappingXml(box, mapping)) {
            if (mapping.selectedLayer < 0 || mapping.selectedLayer >= kMappingLayerCount ||
                !within(mapping.guideOpacity, 0.0f, 1.0f)) {
                std::abort();
            }
            ofXml out;
            saveMappingXml(out, mapping);
        }
    }
    return 0;
}
