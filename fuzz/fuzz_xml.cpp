// The XML layer and its number readers, as settings.xml and every other file
// are read: parse, walk every element and attribute, read each value as text,
// integer and float.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/xml.h"

namespace {

void walk(const ofXml& node, int depth) {
    if (depth > 64) return;
    (void)node.getName();
    (void)node.getValue();
    (void)node.getIntValue();
    (void)node.getInt64Value();
    (void)node.getFloatValue();
    (void)node.getDoubleValue();
    (void)node.getAttribute("name").getIntValue();
    (void)node.getAttribute("value").getFloatValue();
    for (const ofXml& child : node.getChildren()) walk(child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ofXml doc;
    if (!doc.parse(std::string(reinterpret_cast<const char*>(data), size))) return 0;
    walk(doc, 0);
    // The settings file's own lookups.
    if (const ofXml settings = doc.getChild("settings")) {
        for (const char* key : {"renderwidth", "renderheight", "osc_port_in", "osc_port_out", "bpm"}) {
            if (const ofXml e = settings.getChild(key)) (void)e.getIntValue();
        }
    }
    return 0;
}
