#include "platform/osc.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <exception>

#include <oscpack/ip/IpEndpointName.h>
#include <oscpack/ip/UdpSocket.h>
#include <oscpack/osc/OscOutboundPacketStream.h>
#include <oscpack/osc/OscPacketListener.h>
#include <oscpack/osc/OscReceivedElements.h>

#include "platform/log.h"

namespace {
constexpr const char* kModule = "ofxOsc";
}

// ---- Message ----

double ofxOscMessage::getArgAsDouble(size_t i) const {
    if (i >= args_.size()) return 0.0;
    const Arg& a = args_[i];
    if (a.type != OFXOSC_TYPE_STRING) return a.number;
    double d = 0.0;
    std::from_chars(a.text.data(), a.text.data() + a.text.size(), d);
    return d;
}

int64_t ofxOscMessage::getArgAsInt64(size_t i) const {
    if (i < args_.size() && args_[i].type == OFXOSC_TYPE_INT64 && !args_[i].text.empty()) {
        int64_t v = 0;
        std::from_chars(args_[i].text.data(), args_[i].text.data() + args_[i].text.size(), v);
        return v;
    }
    return int64_t(getArgAsDouble(i));
}

std::string ofxOscMessage::getArgAsString(size_t i) const {
    if (i >= args_.size()) return "";
    if (args_[i].type == OFXOSC_TYPE_STRING) return args_[i].text;
    char buf[64];
    const double d = getArgAsDouble(i);
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
}

// ---- Receiver ----

struct ofxOscReceiver::Impl : public osc::OscPacketListener {
    // Set when the listening loop has returned.
    std::atomic<bool> finished{false};
    mutable std::mutex mutex;
    std::deque<ofxOscMessage> queue;
    uint64_t dropped = 0;
    std::unique_ptr<UdpListeningReceiveSocket> socket;

    void ProcessMessage(const osc::ReceivedMessage& m, const IpEndpointName& remote) override {
        ofxOscMessage msg;
        msg.setAddress(m.AddressPattern());
        char host[IpEndpointName::ADDRESS_STRING_LENGTH];
        remote.AddressAsString(host);
        msg.setRemoteEndpoint(host, int(remote.port));
        try {
            for (auto arg = m.ArgumentsBegin(); arg != m.ArgumentsEnd(); ++arg) {
                if (arg->IsInt32()) {
                    msg.addIntArg(arg->AsInt32Unchecked());
                } else if (arg->IsInt64()) {
                    msg.addInt64Arg(int64_t(arg->AsInt64Unchecked()));
                } else if (arg->IsFloat()) {
                    msg.addFloatArg(arg->AsFloatUnchecked());
                } else if (arg->IsDouble()) {
                    msg.addDoubleArg(arg->AsDoubleUnchecked());
                } else if (arg->IsString()) {
                    msg.addStringArg(arg->AsStringUnchecked());
                } else if (arg->IsSymbol()) {
                    msg.addStringArg(arg->AsSymbolUnchecked());
                } else if (arg->IsBool()) {
                    msg.addBoolArg(arg->AsBoolUnchecked());
                }
                // Other argument kinds (blobs, MIDI, time tags) are not used by the tool.
            }
        } catch (const std::exception& e) {
            ofLogWarning(kModule) << "malformed OSC message " << msg.getAddress() << ": " << e.what();
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (queue.size() >= kMaxQueued) {
            queue.pop_front();
            ++dropped;
        }
        queue.push_back(std::move(msg));
    }

    void ProcessPacket(const char* data, int size, const IpEndpointName& remote) override {
        // Anything arriving on the port is untrusted: a malformed packet is dropped, never thrown out.
        try {
            osc::OscPacketListener::ProcessPacket(data, size, remote);
        } catch (const std::exception& e) {
            ofLogWarning(kModule) << "dropped a malformed OSC packet: " << e.what();
        }
    }
};

ofxOscReceiver::ofxOscReceiver() = default;
ofxOscReceiver::~ofxOscReceiver() { stop(); }

bool ofxOscReceiver::setup(const std::string& host, int port) {
    stop();
    if (port <= 0 || port > 65535) {
        ofLogError(kModule) << "invalid OSC port " << port;
        return false;
    }
    impl_ = std::make_unique<Impl>();
    try {
        const IpEndpointName endpoint = (host.empty() || host == "0.0.0.0")
                                            ? IpEndpointName(IpEndpointName::ANY_ADDRESS, port)
                                            : IpEndpointName(host.c_str(), port);
        impl_->socket = std::make_unique<UdpListeningReceiveSocket>(endpoint, impl_.get());
    } catch (const std::exception& e) {
        ofLogError(kModule) << "could not listen on " << host << ":" << port << ": " << e.what();
        impl_.reset();
        return false;
    }
    port_ = port;
    listening_ = true;
    Impl* impl = impl_.get();
    thread_ = std::thread([impl] {
        try {
            impl->socket->Run();
        } catch (const std::exception& e) {
            ofLogError(kModule) << "OSC listener stopped: " << e.what();
        }
        impl->finished = true;
    });
    return true;
}

void ofxOscReceiver::stop() {
    if (thread_.joinable()) {
        // The listening loop clears its break request when it starts, so a
        // request made before the thread got there would be lost: repeat it
        // until the loop has returned.
        while (!impl_->finished) {
            impl_->socket->AsynchronousBreak();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        thread_.join();
    }
    impl_.reset();
    listening_ = false;
}

bool ofxOscReceiver::hasWaitingMessages() const {
    if (!impl_) return false;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return !impl_->queue.empty();
}

bool ofxOscReceiver::getNextMessage(ofxOscMessage& message) {
    if (!impl_) return false;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->queue.empty()) return false;
    message = std::move(impl_->queue.front());
    impl_->queue.pop_front();
    return true;
}

uint64_t ofxOscReceiver::getDroppedCount() const {
    if (!impl_) return 0;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->dropped;
}

// ---- Sender ----

struct ofxOscSender::Socket {
    UdpTransmitSocket socket;
    explicit Socket(const IpEndpointName& to) : socket(to) {}
};

ofxOscSender::ofxOscSender() = default;
ofxOscSender::~ofxOscSender() { clear(); }

void ofxOscSender::clear() { socket_.reset(); }

bool ofxOscSender::setup(const std::string& host, int port, bool broadcast) {
    clear();
    host_ = host;
    port_ = port;
    if (port <= 0 || port > 65535) return false;
    try {
        socket_ = std::make_unique<Socket>(IpEndpointName(host.c_str(), port));
        socket_->socket.SetEnableBroadcast(broadcast);
    } catch (const std::exception& e) {
        ofLogError(kModule) << "could not send to " << host << ":" << port << ": " << e.what();
        socket_.reset();
        return false;
    }
    return true;
}

bool ofxOscSender::sendMessage(const ofxOscMessage& message) {
    if (!socket_) return false;
    char buffer[65536];
    try {
        osc::OutboundPacketStream p(buffer, sizeof buffer);
        p << osc::BeginMessage(message.getAddress().c_str());
        for (size_t i = 0; i < message.getNumArgs(); ++i) {
            switch (message.getArgType(i)) {
                case OFXOSC_TYPE_INT32: p << message.getArgAsInt32(i); break;
                case OFXOSC_TYPE_INT64: p << osc::int64(message.getArgAsInt64(i)); break;
                case OFXOSC_TYPE_FLOAT: p << message.getArgAsFloat(i); break;
                case OFXOSC_TYPE_DOUBLE: p << message.getArgAsDouble(i); break;
                case OFXOSC_TYPE_STRING: p << message.getArgAsString(i).c_str(); break;
                case OFXOSC_TYPE_TRUE: p << true; break;
                case OFXOSC_TYPE_FALSE: p << false; break;
            }
        }
        p << osc::EndMessage;
        socket_->socket.Send(p.Data(), p.Size());
    } catch (const std::exception& e) {
        ofLogWarning(kModule) << "OSC send failed: " << e.what();
        return false;
    }
    return true;
}
