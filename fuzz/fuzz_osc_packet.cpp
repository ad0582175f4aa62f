// One UDP datagram as the OSC receiver gets it from any host on the network.
#include <cstddef>
#include <cstdint>

#include "platform/osc_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t messages = 0;
    ofxOscReadPacket(data, size, [&](ofxOscMessage&& m) {
        ++messages;
        // Every getter must cope with whatever arrived.
        for (size_t i = 0; i <= m.getNumArgs(); ++i) {
            (void)m.getArgAsInt(i);
            (void)m.getArgAsInt64(i);
            (void)m.getArgAsFloat(i);
            (void)m.getArgAsString(i);
        }
    });
    return 0;
}
