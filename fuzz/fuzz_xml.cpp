// The XML layer and its number readers, as settings.xml and every other file
// are read: the measuring pass before parsing (whole and in two pieces, which
// must agree), parse, walk every element and attribute, read each value as
// text, integer and float; and the same text held to tight limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ofXmlShape whole = ofMeasureXml(text);
    ofXmlMeasurer pieces;
    const size_t cut = size == 0 ? 0 : size_t(data[0]) % (size + 1);
    pieces.feed(text.substr(0, cut));
    pieces.feed(text.substr(cut));
    const ofXmlShape split = pieces.shape();
    if (split.bytes != whole.bytes || split.nodes != whole.nodes || split.attributes != whole.attributes ||
        split.converted != whole.converted || split.endsInsideElement != whole.endsInsideElement) {
        std::abort();
    }
    ofXmlLimits tight;
    tight.maxParseBytes = whole.parseBytes() / 2;
    ofXml refused;
    if (size > 0 && refused.parse(std::string(text), tight)) std::abort();

    ofXml doc;
    if (!doc.parse(std::string(text))) return 0;
    walk(doc, 0);
    // The settings file's own lookups.
    if (const ofXml settings = doc.getChild("settings")) {
        for (const char* key : {"renderwidth", "renderheight", "osc_port_in", "osc_port_out", "bpm"}) {
            if (const ofXml e = settings.getChild(key)) (void)e.getIntValue();
        }
    }
    return 0;
}
