#pragma once
// MIDI ports. Input ports of every MIDI system present (the ALSA sequencer
// when its device exists, a running JACK server) are listed as one list, ALSA
// first. An opened input delivers each message to its listeners on the MIDI
// system's own thread; listeners hand it to the main thread themselves.
//
// No MIDI system present is not an error: the port list is empty. Neither
// system is started on demand, and their own error printing is kept out of
// the console (it goes to the "midi" log at verbose level).

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum MidiStatus : int32_t {
    MIDI_UNKNOWN = 0x00,
    MIDI_NOTE_OFF = 0x80,
    MIDI_NOTE_ON = 0x90,
    MIDI_POLY_AFTERTOUCH = 0xA0,
    MIDI_CONTROL_CHANGE = 0xB0,
    MIDI_PROGRAM_CHANGE = 0xC0,
    MIDI_AFTERTOUCH = 0xD0,
    MIDI_PITCH_BEND = 0xE0,
    MIDI_SYSEX = 0xF0,
    MIDI_TIME_CODE = 0xF1,
    MIDI_SONG_POS_POINTER = 0xF2,
    MIDI_SONG_SELECT = 0xF3,
    MIDI_TUNE_REQUEST = 0xF6,
    MIDI_SYSEX_END = 0xF7,
    MIDI_TIME_CLOCK = 0xF8,
    MIDI_START = 0xFA,
    MIDI_CONTINUE = 0xFB,
    MIDI_STOP = 0xFC,
    MIDI_ACTIVE_SENSING = 0xFE,
    MIDI_SYSTEM_RESET = 0xFF,
};

class ofxMidiMessage {
public:
    ofxMidiMessage() = default;
    // Decodes raw bytes; fields a short message lacks stay 0.
    explicit ofxMidiMessage(const std::vector<unsigned char>& raw);

    // Channel messages: the upper four bits; system messages: the whole byte.
    MidiStatus status = MIDI_UNKNOWN;
    // 1..16 for channel messages, 0 for system messages.
    int channel = 0;
    int pitch = 0;
    int velocity = 0;
    int control = 0;
    int value = 0;
    // Seconds since the previous message of the port.
    double deltatime = 0.0;
    // Index of the port in the list at the time it was opened, and its name.
    int portNum = -1;
    std::string portName;
    std::vector<unsigned char> bytes;
};

class ofxMidiListener {
public:
    virtual ~ofxMidiListener() = default;
    // Called on the MIDI system's thread, never on the main thread.
    virtual void newMidiMessage(ofxMidiMessage& message) = 0;
};

// Which MIDI systems answer right now: "ALSA", "JACK". Empty when none does.
std::vector<std::string> ofxMidiAvailableSystems();

class ofxMidiIn {
public:
    explicit ofxMidiIn(const std::string& clientName = "ofxMidiIn Client");
    ofxMidiIn(const ofxMidiIn&) = delete;
    ofxMidiIn& operator=(const ofxMidiIn&) = delete;
    // Closes the port; no listener is called once it returns.
    ~ofxMidiIn();

    // The input ports of every present MIDI system, in list order.
    std::vector<std::string> getInPortList();
    int getNumInPorts();
    // "" outside the list.
    std::string getInPortName(int index);

    // Opens port `index` of the list (closing an open one first). False, and a
    // log line, when the index names no port or the system refuses.
    bool openPort(int index);
    void closePort();
    bool isOpen() const { return port_ != nullptr; }
    int getPort() const { return portNum_; }
    std::string getName() const { return portName_; }

    // Whether system-exclusive, timing and active-sensing messages are dropped
    // by the port layer. Applies to the open port and to later openings.
    void ignoreTypes(bool sysex = true, bool timing = true, bool sense = true);
    // Listeners are called in the order added; removal waits for a message
    // being delivered on the MIDI thread to finish.
    void addListener(ofxMidiListener* listener);
    void removeListener(ofxMidiListener* listener);
    // Logs every received message at notice level when on.
    void setVerbose(bool verbose) { verbose_ = verbose; }

    struct Port;

private:
    void deliver(ofxMidiMessage& message);
    static void onMessage(double deltatime, std::vector<unsigned char>* raw, void* self);

    std::string clientName_;
    std::unique_ptr<Port> port_;
    int portNum_ = -1;
    std::string portName_;
    bool ignoreSysex_ = true, ignoreTiming_ = true, ignoreSense_ = true;
    bool verbose_ = false;
    std::mutex listenersMutex_;
    std::vector<ofxMidiListener*> listeners_;
};

// An output port, used to send MIDI to other programs (and, in tests, to
// Morvane's own inputs).
class ofxMidiOut {
public:
    explicit ofxMidiOut(const std::string& clientName = "ofxMidiOut Client");
    ofxMidiOut(const ofxMidiOut&) = delete;
    ofxMidiOut& operator=(const ofxMidiOut&) = delete;
    ~ofxMidiOut();

    // Creates a port other programs can read from, on the first present MIDI
    // system (JACK first, then ALSA). False when there is none.
    bool openVirtualPort(const std::string& portName);
    void closePort();
    bool isOpen() const { return port_ != nullptr; }

    // Channels 1..16; values are masked to 7 bits. False when not open.
    bool sendNoteOn(int channel, int pitch, int velocity);
    bool sendNoteOff(int channel, int pitch, int velocity);
    bool sendControlChange(int channel, int control, int value);
    bool sendMidiBytes(const std::vector<unsigned char>& bytes);

    struct Port;

private:
    std::string clientName_;
    std::unique_ptr<Port> port_;
};
