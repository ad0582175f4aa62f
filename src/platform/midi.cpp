/*
 * Lists, opens and feeds MIDI ports through RtMidi, with ALSA and JACK presented as one numbered
 * list. Listing and opening both start from presentApis, which probes the systems afresh, and go
 * through makePort and portNames, so an index means the same in both as long as the ports do not
 * change. Incoming bytes travel on the MIDI thread from onMessage through the ofxMidiMessage
 * decoder to deliver, which calls the listeners under a mutex. Output packs channel messages into
 * three bytes and sends them all through sendMidiBytes. Library exceptions are caught here and
 * become log lines, empty results or false.
 */
#include "platform/midi.h"

#include <unistd.h>

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <exception>

#include "platform/log.h"

namespace {

const char* kModule = "midi";

// JACK prints its connection failures straight to standard error; with no
// server running every rescan would print a block of them. They go to the
// verbose log instead.
void jackMessage(const char* text) { ofLogVerbose(kModule) << "jack: " << (text ? text : ""); }

// The handlers are global to the process, so one installation serves every later probe, and
// call_once keeps that true when several threads arrive together.
void quietJackOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(jackMessage);
        jack_set_info_function(jackMessage);
    });
}

// The port library reports failures through this callback rather than by
// throwing; `failed`, when given, records that an error (not a warning) came.
void rtMidiMessage(RtMidiError::Type type, const std::string& text, void* failed) {
    ofLogVerbose(kModule) << text;
    // A null `failed` means the caller only wants the text logged.
    if (failed && type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING) *static_cast<bool*>(failed) = true;
}

// A device node the user cannot both read and write counts as absent.
bool alsaSequencerPresent() { return ::access("/dev/snd/seq", R_OK | W_OK) == 0; }

// Probes by becoming a client for a moment. The handlers must be in place before jack_client_open,
// since that call prints the failure, and JackNoStartServer keeps a mere listing from launching a
// server.
bool jackServerRunning() {
    quietJackOnce();
    jack_status_t status{};
    jack_client_t* client = jack_client_open("morvane-probe", JackNoStartServer, &status);
    if (!client) return false;
    jack_client_close(client);
    return true;
}

// The systems to list, in list order, as the port library names them.
std::vector<RtMidi::Api> presentApis() {
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    const auto has = [&](RtMidi::Api api) { return std::find(compiled.begin(), compiled.end(), api) != compiled.end(); };
    std::vector<RtMidi::Api> apis;
    // The order of these two lines sets the port numbering: ALSA ports come before JACK ports. The
    // compiled check comes first, so a system the library lacks is not probed at all.
    if (has(RtMidi::LINUX_ALSA) && alsaSequencerPresent()) apis.push_back(RtMidi::LINUX_ALSA);
    if (has(RtMidi::UNIX_JACK) && jackServerRunning()) apis.push_back(RtMidi::UNIX_JACK);
    return apis;
}

// Gives null when the library's constructor throws; callers then skip that system and go on with
// the next.
template <class Port>
std::unique_ptr<Port> makePort(RtMidi::Api api, const std::string& clientName) {
    try {
        auto port = std::make_unique<Port>(api, clientName);
        port->setErrorCallback(rtMidiMessage, nullptr);
        return port;
    } catch (const std::exception& e) {
        ofLogVerbose(kModule) << "cannot use " << RtMidi::getApiName(api) << ": " << e.what();
        return nullptr;
    }
}

// If the query throws partway, the names read so far are still returned.
std::vector<std::string> portNames(RtMidiIn& port) {
    std::vector<std::string> names;
    try {
        const unsigned n = port.getPortCount();
        for (unsigned i = 0; i < n; ++i) names.push_back(port.getPortName(i));
    } catch (const std::exception& e) {
        ofLogVerbose(kModule) << e.what();
    }
    return names;
}

}  // namespace

// ---- Messages ----

ofxMidiMessage::ofxMidiMessage(const std::vector<unsigned char>& raw) : bytes(raw) {
    if (raw.empty()) return;
    const int first = raw[0];
    // From 0xF0 up the low four bits are part of the message type, not a channel. Below that they
    // hold the channel counted from 0: 0x93 becomes status 0x90, channel 4.
    if (first >= MIDI_SYSEX) {
        status = MidiStatus(first);
        channel = 0;
    } else {
        status = MidiStatus(first & 0xF0);
        channel = (first & 0x0F) + 1;
    }
    const int b1 = raw.size() > 1 ? raw[1] : 0;
    const int b2 = raw.size() > 2 ? raw[2] : 0;
    switch (status) {
        case MIDI_NOTE_ON:
        case MIDI_NOTE_OFF:
        case MIDI_POLY_AFTERTOUCH:
            pitch = b1;
            velocity = b2;
            break;
        case MIDI_CONTROL_CHANGE:
            control = b1;
            value = b2;
            break;
        case MIDI_PROGRAM_CHANGE:
        case MIDI_AFTERTOUCH:
            value = b1;
            break;
        case MIDI_PITCH_BEND:
            // Two 7-bit halves, low one first, give 0..16383; the bytes 0x00 0x40 make 64 * 128 =
            // 8192, the centre position.
            value = (b2 << 7) | b1;
            break;
        // System messages keep their data only in `bytes`.
        default:
            break;
    }
}

std::vector<std::string> ofxMidiAvailableSystems() {
    std::vector<std::string> names;
    // The two-way choice relies on presentApis returning nothing but these two systems; a third
    // one there needs a name here.
    for (RtMidi::Api api : presentApis()) names.push_back(api == RtMidi::LINUX_ALSA ? "ALSA" : "JACK");
    return names;
}

// ---- Input ----

struct ofxMidiIn::Port {
    std::unique_ptr<RtMidiIn> in;
};

ofxMidiIn::ofxMidiIn(const std::string& clientName) : clientName_(clientName) {}

ofxMidiIn::~ofxMidiIn() { closePort(); }

// Each call builds temporary clients and asks again, so the result is a snapshot, and an index
// taken from it can name another port once devices come or go.
std::vector<std::string> ofxMidiIn::getInPortList() {
    std::vector<std::string> list;
    for (RtMidi::Api api : presentApis()) {
        auto probe = makePort<RtMidiIn>(api, clientName_);
        if (!probe) continue;
        for (std::string& name : portNames(*probe)) list.push_back(std::move(name));
    }
    return list;
}

int ofxMidiIn::getNumInPorts() { return int(getInPortList().size()); }

std::string ofxMidiIn::getInPortName(int index) {
    const std::vector<std::string> list = getInPortList();
    return index >= 0 && index < int(list.size()) ? list[size_t(index)] : std::string();
}

// Walks the systems in list order, taking each one's port count off the index until it falls
// inside one. With 3 ALSA and 2 JACK ports, index 4 leaves 1 after ALSA and opens JACK's second
// port. A system without a usable client takes nothing off, just as getInPortList lists nothing
// for it.
bool ofxMidiIn::openPort(int index) {
    closePort();
    if (index < 0) return false;
    int remaining = index;
    for (RtMidi::Api api : presentApis()) {
        auto in = makePort<RtMidiIn>(api, clientName_);
        if (!in) continue;
        const std::vector<std::string> names = portNames(*in);
        if (remaining >= int(names.size())) {
            remaining -= int(names.size());
            continue;
        }
        try {
            // Filter and callback are set before opening, so that the first message already meets
            // both.
            in->ignoreTypes(ignoreSysex_, ignoreTiming_, ignoreSense_);
            in->setCallback(&ofxMidiIn::onMessage, this);
            in->openPort(unsigned(remaining), "Morvane Input");
        } catch (const std::exception& e) {
            ofLogError(kModule) << "cannot open input port " << index << " (" << ofLogExcerpt(names[size_t(remaining)])
                                << "): " << e.what();
            return false;
        }
        // Failures may come through the error callback without an exception, so reaching this
        // point does not prove that the port opened.
        if (!in->isPortOpen()) {
            ofLogError(kModule) << "cannot open input port " << index << " (" << ofLogExcerpt(names[size_t(remaining)])
                                << ")";
            return false;
        }
        port_ = std::make_unique<Port>();
        port_->in = std::move(in);
        portNum_ = index;
        portName_ = names[size_t(remaining)];
        return true;
    }
    ofLogError(kModule) << "no input port " << index;
    return false;
}

void ofxMidiIn::closePort() {
    if (!port_) return;
    try {
        port_->in->cancelCallback();
        port_->in->closePort();
    } catch (const std::exception& e) {
        ofLogVerbose(kModule) << e.what();
    }
    // Destroying the port joins its thread (ALSA) or closes its client (JACK),
    // after which no callback runs.
    port_.reset();
    // Cleared only after the port is gone, because onMessage reads both on the MIDI thread.
    portNum_ = -1;
    portName_.clear();
}

// The stored flags are what openPort applies to the next port.
void ofxMidiIn::ignoreTypes(bool sysex, bool timing, bool sense) {
    ignoreSysex_ = sysex;
    ignoreTiming_ = timing;
    ignoreSense_ = sense;
    if (port_) port_->in->ignoreTypes(sysex, timing, sense);
}

// Null and already added listeners are ignored, so each is called once per message. The listener
// is not owned and must be removed before it is destroyed.
void ofxMidiIn::addListener(ofxMidiListener* listener) {
    if (!listener) return;
    std::lock_guard<std::mutex> lock(listenersMutex_);
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void ofxMidiIn::removeListener(ofxMidiListener* listener) {
    std::lock_guard<std::mutex> lock(listenersMutex_);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// The lock is held during the listener calls, so a listener must not add or remove listeners from
// newMidiMessage: the mutex is not recursive. All of them get the same object, and changes made by
// one are seen by the next.
void ofxMidiIn::deliver(ofxMidiMessage& message) {
    if (verbose_) {
        ofLogNotice(kModule) << ofLogExcerpt(portName_) << ": status " << int(message.status) << " channel "
                             << message.channel << " bytes " << message.bytes.size();
    }
    std::lock_guard<std::mutex> lock(listenersMutex_);
    for (ofxMidiListener* listener : listeners_) listener->newMidiMessage(message);
}

void ofxMidiIn::onMessage(double deltatime, std::vector<unsigned char>* raw, void* self) {
    if (!raw || !self) return;
    auto* in = static_cast<ofxMidiIn*>(self);
    ofxMidiMessage message(*raw);
    message.deltatime = deltatime;
    message.portNum = in->portNum_;
    message.portName = in->portName_;
    in->deliver(message);
}

// ---- Output ----

struct ofxMidiOut::Port {
    std::unique_ptr<RtMidiOut> out;
};

ofxMidiOut::ofxMidiOut(const std::string& clientName) : clientName_(clientName) {}

ofxMidiOut::~ofxMidiOut() { closePort(); }

bool ofxMidiOut::openVirtualPort(const std::string& portName) {
    closePort();
    std::vector<RtMidi::Api> apis = presentApis();
    // Turns the listing order round, so JACK is tried before ALSA.
    std::reverse(apis.begin(), apis.end());
    for (RtMidi::Api api : apis) {
        auto out = makePort<RtMidiOut>(api, clientName_);
        if (!out) continue;
        // A virtual port does not count as open for the port library, so
        // success is the absence of a reported error.
        bool failed = false;
        try {
            out->setErrorCallback(rtMidiMessage, &failed);
            out->openVirtualPort(portName);
            // `failed` lives only for this pass of the loop, so the callback must stop pointing at
            // it before the port is kept.
            out->setErrorCallback(rtMidiMessage, nullptr);
        } catch (const std::exception& e) {
            ofLogError(kModule) << "cannot open output port " << ofLogExcerpt(portName) << ": " << e.what();
            continue;
        }
        if (failed) continue;
        port_ = std::make_unique<Port>();
        port_->out = std::move(out);
        return true;
    }
    ofLogError(kModule) << "no MIDI system for output port " << ofLogExcerpt(portName);
    return false;
}

void ofxMidiOut::closePort() {
    if (!port_) return;
    try {
        port_->out->closePort();
    } catch (const std::exception& e) {
        ofLogVerbose(kModule) << e.what();
    }
    port_.reset();
}

// Sends the bytes as given, without checking or masking. True means the call did not throw, not
// that another program received anything.
bool ofxMidiOut::sendMidiBytes(const std::vector<unsigned char>& bytes) {
    if (!port_ || bytes.empty()) return false;
    try {
        port_->out->sendMessage(&bytes);
    } catch (const std::exception& e) {
        ofLogError(kModule) << "send failed: " << e.what();
        return false;
    }
    return true;
}

namespace {

// Channels outside 1..16 move to the nearest end, while data bytes wrap: 200 & 0x7F is 72. Channel
// 1, pitch 60, velocity 100 with note-on gives 0x90 0x3C 0x64.
std::vector<unsigned char> channelMessage(int status, int channel, int a, int b) {
    const int ch = std::clamp(channel, 1, 16) - 1;
    return {static_cast<unsigned char>(status | ch), static_cast<unsigned char>(a & 0x7F),
            static_cast<unsigned char>(b & 0x7F)};
}

}  // namespace

bool ofxMidiOut::sendNoteOn(int channel, int pitch, int velocity) {
    return sendMidiBytes(channelMessage(MIDI_NOTE_ON, channel, pitch, velocity));
}

bool ofxMidiOut::sendNoteOff(int channel, int pitch, int velocity) {
    return sendMidiBytes(channelMessage(MIDI_NOTE_OFF, channel, pitch, velocity));
}

// Control 7 at 127 on channel 2 leaves as 0xB1 0x07 0x7F.
bool ofxMidiOut::sendControlChange(int channel, int control, int value) {
    return sendMidiBytes(channelMessage(MIDI_CONTROL_CHANGE, channel, control, value));
}
