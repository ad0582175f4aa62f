#include "platform/osc.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/log.h"
#include "platform/osc_packet.h"
#include "platform/utils.h"

namespace {
constexpr const char* kModule = "ofxOsc";

// How long the listener waits for a datagram before it looks at the stop
// request again: the bound on how long stop() takes.
constexpr int kPollMillis = 50;
// Larger than any UDP datagram, so that none is cut.
constexpr size_t kDatagramBuffer = 65536;

// An IPv4 address for host ("" and "0.0.0.0" are every interface), or false.
bool resolveIpv4(const std::string& host, int port, sockaddr_in& out) {
    out = {};
    out.sin_family = AF_INET;
    out.sin_port = htons(uint16_t(port));
    if (host.empty() || host == "0.0.0.0") {
        out.sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    out.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}
}  // namespace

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
    return ofClampToInteger<int64_t>(getArgAsDouble(i));
}

int32_t ofxOscMessage::getArgAsInt(size_t i) const { return ofClampToInteger<int32_t>(getArgAsDouble(i)); }

std::string ofxOscMessage::getArgAsString(size_t i) const {
    if (i >= args_.size()) return "";
    if (args_[i].type == OFXOSC_TYPE_STRING) return args_[i].text;
    char buf[64];
    const double d = getArgAsDouble(i);
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
}

// ---- Receiver ----

struct ofxOscReceiver::Impl {
    int fd = -1;
    // Written by stop() on the main thread, read by the listener.
    std::atomic<bool> stopRequested{false};
    // Guards the queue and the counters (listener writes, main thread reads).
    mutable std::mutex mutex;
    std::deque<ofxOscMessage> queue;
    uint64_t dropped = 0;
    uint64_t malformed = 0;

    ~Impl() {
        if (fd >= 0) close(fd);
    }

    void push(ofxOscMessage&& msg) {
        std::lock_guard<std::mutex> lock(mutex);
        if (queue.size() >= kMaxQueued) {
            queue.pop_front();
            ++dropped;
        }
        queue.push_back(std::move(msg));
    }

    // Listener thread. Every datagram is handled in time bounded by its size,
    // and the stop request is looked at between datagrams and at least every
    // kPollMillis, so stop() never waits on what a peer sends.
    void run() {
        std::vector<char> buffer(kDatagramBuffer);
        while (!stopRequested.load()) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, kPollMillis) <= 0) continue;
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n < 0) continue;
            char host[INET_ADDRSTRLEN] = "";
            inet_ntop(AF_INET, &from.sin_addr, host, sizeof host);
            const int port = ntohs(from.sin_port);
            size_t bad = 1;
            if (size_t(n) <= buffer.size()) {
                bad = ofxOscReadPacket(buffer.data(), size_t(n), [&](ofxOscMessage&& msg) {
                    msg.setRemoteEndpoint(host, port);
                    push(std::move(msg));
                });
            }
            if (bad > 0) {
                uint64_t count = 0;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    count = ++malformed;
                }
                // A peer can send malformed datagrams as fast as it likes:
                // log the first few, then only now and then.
                if (count <= 3 || count % 1000 == 0) {
                    ofLogWarning(kModule) << "dropped a malformed OSC packet from " << host << ":" << port
                                          << " (" << count << " so far)";
                }
            }
        }
    }
};

ofxOscReceiver::ofxOscReceiver() = default;
ofxOscReceiver::~ofxOscReceiver() { stop(); }

bool ofxOscReceiver::setup(const std::string& host, int port) {
    stop();
    if (port <= 0 || port > 65535) {
        error_ = "invalid port";
        ofLogError(kModule) << "invalid OSC port " << port;
        return false;
    }
    port_ = port;
    sockaddr_in address{};
    if (!resolveIpv4(host, port, address)) {
        error_ = "unknown host";
        ofLogError(kModule) << "could not listen on " << host << ":" << port << ": unknown host";
        return false;
    }
    auto impl = std::make_unique<Impl>();
    impl->fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (impl->fd < 0 || bind(impl->fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error_ = std::strerror(errno);
        ofLogError(kModule) << "could not listen on " << host << ":" << port << ": " << error_;
        return false;
    }
    impl_ = std::move(impl);
    error_.clear();
    listening_ = true;
    thread_ = std::thread([impl = impl_.get()] { impl->run(); });
    return true;
}

void ofxOscReceiver::stop() {
    if (thread_.joinable()) {
        impl_->stopRequested = true;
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

uint64_t ofxOscReceiver::getMalformedCount() const {
    if (!impl_) return 0;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->malformed;
}

// ---- Sender ----

ofxOscSender::ofxOscSender() = default;
ofxOscSender::~ofxOscSender() { clear(); }

void ofxOscSender::clear() {
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
}

bool ofxOscSender::setup(const std::string& host, int port, bool broadcast) {
    clear();
    host_ = host;
    port_ = port;
    if (port <= 0 || port > 65535) return false;
    sockaddr_in to{};
    if (!resolveIpv4(host, port, to)) {
        ofLogError(kModule) << "could not send to " << host << ":" << port << ": unknown host";
        return false;
    }
    socket_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) {
        ofLogError(kModule) << "could not send to " << host << ":" << port << ": " << std::strerror(errno);
        return false;
    }
    const int on = broadcast ? 1 : 0;
    setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // Connected, so that each send needs no address.
    if (connect(socket_, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ofLogError(kModule) << "could not send to " << host << ":" << port << ": " << std::strerror(errno);
        clear();
        return false;
    }
    return true;
}

bool ofxOscSender::sendMessage(const ofxOscMessage& message) {
    if (socket_ < 0) return false;
    const std::vector<char> packet = ofxOscWriteMessage(message);
    if (packet.empty()) {
        ofLogWarning(kModule) << "cannot encode OSC message \"" << ofLogExcerpt(message.getAddress()) << "\"";
        return false;
    }
    // Never waits: a full socket buffer drops the datagram rather than the frame.
    ssize_t sent = send(socket_, packet.data(), packet.size(), MSG_DONTWAIT);
    // A connected UDP socket reports an earlier refusal by the far side on the
    // next send; that datagram was not sent, so try once more.
    if (sent < 0 && errno == ECONNREFUSED) sent = send(socket_, packet.data(), packet.size(), MSG_DONTWAIT);
    if (sent != ssize_t(packet.size())) {
        ofLogWarning(kModule) << "OSC send failed: " << std::strerror(errno);
        return false;
    }
    return true;
}
