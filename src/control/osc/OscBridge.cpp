/*
 * Carries OSC both ways between the sockets and the canvas. Incoming messages are drained in one
 * loop: argument 0 becomes a float and goes with the address to handleOscCommand, and an address
 * that oscLoadPath accepts is then passed to the openComposition callback. Outgoing messages are
 * first built as a list from the boxes' parameters and then sent one by one, so building them
 * needs no sender. No state is kept here between calls.
 */
#include "control/osc/OscBridge.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

#include "control/osc/OscAddress.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/log.h"

namespace {

constexpr const char* kModule = "osc";

// Argument 0 as a number: 0 when missing or not a number. A string is read
// whole-range, so that "1e999" is seen as too large rather than as 0.
double readArgument(const ofxOscMessage& message) {
    if (message.getNumArgs() > 0 && message.getArgType(0) == OFXOSC_TYPE_STRING) {
        const std::string text = message.getArgAsString(0);
        char* end = nullptr;
        const double d = std::strtod(text.c_str(), &end);
        // strtod leaves end at the start when it finds no number, which gives 0. Text after a
        // number is ignored, so "2.5abc" reads as 2.5.
        return end == text.c_str() ? 0.0 : d;
    }
    return message.getArgAsDouble(0);
}

void addParameter(ofxOscMessage& message, const BoxParameterList& params, int32_t k) {
    if (params.isFloat(k)) {
        message.addFloatArg(params.getValue(k));
    } else {
        message.addBoolArg(params.getBool(k));
    }
}

}  // namespace

int dispatchOscMessages(ofxOscReceiver& receiver, RKboxgroup& canvas,
                        const std::function<void(const std::string& path)>& openComposition) {
    int taken = 0;
    ofxOscMessage message;
    while (receiver.getNextMessage(message)) {
        ++taken;
        const std::string& address = message.getAddress();
        // Every line below repeats what the peer sent; a datagram may carry
        // an address of tens of kilobytes, so only an excerpt is printed.
        const std::string shown = ofLogExcerpt(address);
        const double x = readArgument(message);
        // Checked while still a double, because converting a value beyond the float range is
        // undefined. A refused argument skips just the canvas command; the load check below still
        // runs.
        if (std::isfinite(x) && std::fabs(x) <= double(std::numeric_limits<float>::max())) {
            canvas.handleOscCommand(address, float(x));
        } else {
            ofLogWarning(kModule) << "ignored " << shown << ": argument " << x << " is not a usable number";
        }
        ofConsole("LLEGA OSC  " + shown);

        // A coarse filter that matches "load" anywhere. An address such as "/reload" passes it, is
        // then refused by oscLoadPath and gets the warning, while unrelated addresses stay quiet.
        if (address.find("load") == std::string::npos) continue;
        ofConsole("ENCONTRO LOAD ");
        const std::optional<std::string> path = oscLoadPath(address);
        if (!path) {
            ofLogWarning(kModule) << "load refused for " << shown
                                  << ": only \"/load\" followed by a file name of savefiles/ loads";
            continue;
        }
        ofConsole("DIR : " + ofLogExcerpt(std::string_view(*path).substr(std::string_view("savefiles/").size())));
        ofConsole("DIR FINNAL : " + ofLogExcerpt(*path));
        if (openComposition) openComposition(*path);
    }
    return taken;
}

std::vector<ofxOscMessage> makeOscBroadcast(const RKboxgroup& canvas, bool mode1, bool mode2) {
    std::vector<ofxOscMessage> out;
    // The modes are independent. With both on, the selected box's parameters go out twice, once
    // under the box name and once as "v0", "v1" and so on.
    if (mode1) {
        for (const RKbox* box : canvas.boxes) {
            if (!box) continue;
            const BoxParameterList& params = box->parameters;
            for (int32_t k = 0; k < params.size(); ++k) {
                ofxOscMessage& m = out.emplace_back();
                m.setAddress(box->nombre + "/" + params.getName(k));
                addParameter(m, params, k);
            }
        }
    }
    const int32_t selected = canvas.openNum;
    if (mode2 && selected >= 0 && selected < int32_t(canvas.boxes.size()) && canvas.boxes[size_t(selected)]) {
        const BoxParameterList& params = canvas.boxes[size_t(selected)]->parameters;
        for (int32_t k = 0; k < params.size(); ++k) {
            ofxOscMessage& m = out.emplace_back();
            m.setAddress("v" + std::to_string(k));
            addParameter(m, params, k);
        }
    }
    return out;
}

int sendOscBroadcast(ofxOscSender& sender, const RKboxgroup& canvas, bool mode1, bool mode2) {
    if (!sender.isReady() || sender.getPort() <= 0 || sender.getHost().empty()) return 0;
    int sent = 0;
    for (const ofxOscMessage& m : makeOscBroadcast(canvas, mode1, mode2)) {
        // A failed send is left out of the count and does not stop the remaining messages.
        if (sender.sendMessage(m)) ++sent;
    }
    return sent;
}

bool startOscReceiver(ofxOscReceiver& receiver, int port) { return receiver.setup("0.0.0.0", port); }
