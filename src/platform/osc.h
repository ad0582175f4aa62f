#pragma once
// OSC over UDP. The receiver listens on a thread of its own and queues the
// messages; the main thread takes them with getNextMessage each frame.
// Datagrams are read and written through liblo (see osc_packet.h).

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum ofxOscArgType {
    OFXOSC_TYPE_INT32 = 'i',
    OFXOSC_TYPE_INT64 = 'h',
    OFXOSC_TYPE_FLOAT = 'f',
    OFXOSC_TYPE_DOUBLE = 'd',
    OFXOSC_TYPE_STRING = 's',
    OFXOSC_TYPE_TRUE = 'T',
    OFXOSC_TYPE_FALSE = 'F',
};

class ofxOscMessage {
public:
    void setAddress(const std::string& address) { address_ = address; }
    const std::string& getAddress() const { return address_; }
    // Host and port of the sender of a received message.
    const std::string& getRemoteHost() const { return remoteHost_; }
    int getRemotePort() const { return remotePort_; }
    void setRemoteEndpoint(const std::string& host, int port) {
        remoteHost_ = host;
        remotePort_ = port;
    }

    void addIntArg(int32_t v) { args_.push_back({OFXOSC_TYPE_INT32, double(v), {}}); }
    void addInt64Arg(int64_t v) { args_.push_back({OFXOSC_TYPE_INT64, double(v), std::to_string(v)}); }
    void addFloatArg(float v) { args_.push_back({OFXOSC_TYPE_FLOAT, double(v), {}}); }
    void addDoubleArg(double v) { args_.push_back({OFXOSC_TYPE_DOUBLE, v, {}}); }
    void addStringArg(const std::string& v) { args_.push_back({OFXOSC_TYPE_STRING, 0.0, v}); }
    void addBoolArg(bool v) { args_.push_back({v ? OFXOSC_TYPE_TRUE : OFXOSC_TYPE_FALSE, v ? 1.0 : 0.0, {}}); }
    void clear() {
        address_.clear();
        args_.clear();
    }

    size_t getNumArgs() const { return args_.size(); }
    ofxOscArgType getArgType(size_t i) const { return i < args_.size() ? args_[i].type : OFXOSC_TYPE_INT32; }
    // Numeric getters convert between the numeric kinds; a missing or
    // non-numeric argument answers 0 (a string argument is parsed).
    // Values beyond an integer type's range clamp to its limits; NaN reads 0.
    int32_t getArgAsInt(size_t i) const;
    int32_t getArgAsInt32(size_t i) const { return getArgAsInt(i); }
    int64_t getArgAsInt64(size_t i) const;
    float getArgAsFloat(size_t i) const { return float(getArgAsDouble(i)); }
    double getArgAsDouble(size_t i) const;
    bool getArgAsBool(size_t i) const { return getArgAsDouble(i) != 0.0; }
    std::string getArgAsString(size_t i) const;

private:
    // Numbers are held as doubles, which carry every int32 and float exactly;
    // 64-bit integers keep their exact value in `text`.
    struct Arg {
        ofxOscArgType type;
        double number;
        std::string text;
    };
    std::string address_;
    std::string remoteHost_;
    int remotePort_ = 0;
    std::vector<Arg> args_;
};

// Listens for OSC on UDP. A thread of its own reads the datagrams, turns each
// well-formed message into an ofxOscMessage (messages inside bundles are
// delivered one by one, at once, whatever their time tag) and queues them;
// malformed datagrams are dropped. The main thread takes the messages, oldest
// first, with getNextMessage. Nothing a peer sends can stop the listening or
// delay stop().
class ofxOscReceiver {
public:
    ofxOscReceiver();
    ofxOscReceiver(const ofxOscReceiver&) = delete;
    ofxOscReceiver& operator=(const ofxOscReceiver&) = delete;
    ~ofxOscReceiver();

    // Starts listening on host ("0.0.0.0" or empty for every interface, an
    // address such as "127.0.0.1" for one) and port, stopping a previous
    // listener first. False (and a log line) when the port cannot be bound.
    bool setup(const std::string& host, int port);
    bool setup(int port) { return setup("0.0.0.0", port); }
    // Ends the listener; returns within about a tenth of a second whatever
    // the listener is doing. Messages still queued are dropped.
    void stop();
    bool isListening() const { return listening_; }
    // The port last asked for, open or not (isListening tells which); 0 before setup.
    int getPort() const { return port_; }
    // Why the last setup failed ("Address already in use"); empty while listening.
    const std::string& getLastError() const { return error_; }

    // Main thread.
    bool hasWaitingMessages() const;
    bool getNextMessage(ofxOscMessage& message);

    // At most this many messages wait; older ones are dropped beyond it, so a
    // flood cannot grow memory without bound. Dropped count for diagnostics.
    static constexpr size_t kMaxQueued = 4096;
    uint64_t getDroppedCount() const;
    // Datagrams (or parts of bundles) dropped as malformed, for diagnostics.
    uint64_t getMalformedCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
    bool listening_ = false;
    int port_ = 0;
    std::string error_;
};

class ofxOscSender {
public:
    ofxOscSender();
    ofxOscSender(const ofxOscSender&) = delete;
    ofxOscSender& operator=(const ofxOscSender&) = delete;
    ~ofxOscSender();

    // Sends to host:port. Port 0 or less, or an unresolvable host, leaves the
    // sender without a socket: sends do nothing.
    bool setup(const std::string& host, int port, bool broadcast = true);
    void clear();
    bool isReady() const { return socket_ >= 0; }
    const std::string& getHost() const { return host_; }
    int getPort() const { return port_; }
    // False when the sender is not set up, the message cannot be encoded or
    // the datagram could not be sent.
    bool sendMessage(const ofxOscMessage& message);

private:
    std::string host_ = "localhost";
    int port_ = 0;
    // UDP socket connected to the destination; -1 when not set up.
    int socket_ = -1;
};
