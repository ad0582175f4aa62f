#include "platform/osc_packet.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <lo/lo.h>

namespace {

constexpr char kBundleTag[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0'};
// Tag, then an 8-byte time tag.
constexpr size_t kBundleHeader = 16;

struct MessageFree {
    void operator()(lo_message m) const { lo_message_free(m); }
};
using MessagePtr = std::unique_ptr<std::remove_pointer_t<lo_message>, MessageFree>;

template <class T>
T load(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint32_t readBigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// One message. liblo checks every string, blob and argument against `size`
// and refuses what does not fit; it works on a copy, so `data` stays as it is.
bool readMessage(unsigned char* data, size_t size, const std::function<void(ofxOscMessage&&)>& onMessage) {
    const char* path = lo_get_path(data, ssize_t(size));
    if (!path || path[0] != '/') return false;
    int result = 0;
    MessagePtr m(lo_message_deserialise(data, size, &result));
    if (!m || result != 0) return false;

    ofxOscMessage msg;
    msg.setAddress(path);
    const char* types = lo_message_get_types(m.get());
    lo_arg** argv = lo_message_get_argv(m.get());
    const int argc = lo_message_get_argc(m.get());
    for (int i = 0; i < argc && types && types[i]; ++i) {
        // liblo aligns arguments to four bytes only: read them through memcpy,
        // never as the (eight-byte aligned) lo_arg union.
        const char* a = reinterpret_cast<const char*>(argv[i]);
        switch (types[i]) {
            case LO_INT32: msg.addIntArg(load<int32_t>(a)); break;
            case LO_INT64: msg.addInt64Arg(load<int64_t>(a)); break;
            case LO_FLOAT: msg.addFloatArg(load<float>(a)); break;
            case LO_DOUBLE: msg.addDoubleArg(load<double>(a)); break;
            case LO_STRING:
            case LO_SYMBOL: msg.addStringArg(a); break;
            case LO_TRUE: msg.addBoolArg(true); break;
            case LO_FALSE: msg.addBoolArg(false); break;
            // Other kinds (blobs, MIDI, time tags, characters, nil) are not
            // used by the tool and are left out.
            default: break;
        }
    }
    onMessage(std::move(msg));
    return true;
}

size_t readElement(unsigned char* data, size_t size, int depth,
                   const std::function<void(ofxOscMessage&&)>& onMessage) {
    if (size < sizeof kBundleTag || std::memcmp(data, kBundleTag, sizeof kBundleTag) != 0) {
        return readMessage(data, size, onMessage) ? 0 : 1;
    }
    if (depth >= kOscMaxBundleDepth || size < kBundleHeader) return 1;
    size_t malformed = 0;
    size_t pos = kBundleHeader;
    while (pos < size) {
        if (size - pos < 4) return malformed + 1;
        const uint32_t elementSize = readBigEndian32(data + pos);
        pos += 4;
        // Sizes are multiples of four and lie inside what is left, so the walk
        // always moves forward and stops at the end.
        if (elementSize == 0 || elementSize % 4 != 0 || elementSize > size - pos) return malformed + 1;
        malformed += readElement(data + pos, elementSize, depth + 1, onMessage);
        pos += elementSize;
    }
    return malformed;
}

}  // namespace

size_t ofxOscReadPacket(const void* data, size_t size, const std::function<void(ofxOscMessage&&)>& onMessage) {
    if (!data || size == 0 || size % 4 != 0) return 1;
    // liblo takes mutable pointers; give it a private copy.
    std::vector<unsigned char> copy(static_cast<const unsigned char*>(data),
                                    static_cast<const unsigned char*>(data) + size);
    return readElement(copy.data(), copy.size(), 0, onMessage);
}

std::vector<char> ofxOscWriteMessage(const ofxOscMessage& message) {
    const std::string& address = message.getAddress();
    // Addresses without a leading "/" are written as they are: the parameter
    // broadcast uses them, and peers that listen for it expect them so.
    if (address.empty()) return {};
    MessagePtr m(lo_message_new());
    if (!m) return {};
    for (size_t i = 0; i < message.getNumArgs(); ++i) {
        switch (message.getArgType(i)) {
            case OFXOSC_TYPE_INT32: lo_message_add_int32(m.get(), message.getArgAsInt32(i)); break;
            case OFXOSC_TYPE_INT64: lo_message_add_int64(m.get(), message.getArgAsInt64(i)); break;
            case OFXOSC_TYPE_FLOAT: lo_message_add_float(m.get(), message.getArgAsFloat(i)); break;
            case OFXOSC_TYPE_DOUBLE: lo_message_add_double(m.get(), message.getArgAsDouble(i)); break;
            case OFXOSC_TYPE_STRING: lo_message_add_string(m.get(), message.getArgAsString(i).c_str()); break;
            case OFXOSC_TYPE_TRUE: lo_message_add_true(m.get()); break;
            case OFXOSC_TYPE_FALSE: lo_message_add_false(m.get()); break;
        }
    }
    const size_t length = lo_message_length(m.get(), address.c_str());
    std::vector<char> out(length);
    size_t written = length;
    if (!lo_message_serialise(m.get(), address.c_str(), out.data(), &written) || written != length) return {};
    return out;
}
