#pragma once
// The Spout and NDI receivers of the receiver boxes. On this platform both are
// stand-ins over the shared-memory frame transport (platform/shared_frame.h):
// the senders are the objects of their kind present on this machine, whatever
// program wrote them, and every frame is checked before it is copied.
//
// Main thread only (they upload GL textures).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gl/texture.h"
#include "platform/shared_frame.h"

// Why a receiver brought no picture, in words for the box that shows it; empty
// while frames arrive (or the sender simply has nothing new).
std::string sharedFrameStatusText(ofSharedFrameReader::Status status);

class NdiReceiver {
public:
    NdiReceiver() = default;
    NdiReceiver(const NdiReceiver&) = delete;
    NdiReceiver& operator=(const NdiReceiver&) = delete;

    // With at least one sender present, follows the selected one (the first
    // until setSenderIndex says otherwise) and reads its newest frame into
    // frame(). True when a frame arrived. A sender that goes away leaves the
    // last frame as it was; one that comes back under the same name is
    // followed again.
    bool receiveFrame();
    // The last frame read, at the sender's size.
    const ofPixels& frame() const { return pixels_; }
    // The senders present now (the list is read again).
    int getSenderCount();
    // Name of sender `index` of the last list; empty past its end.
    std::string getSenderName(int index) const;
    // Selects sender `index` of the last list for the following receives.
    // True when the selection changed; false when that sender was already
    // selected or there is no such sender.
    bool setSenderIndex(int index);
    // Lets go of the sender; the next receive opens it again.
    void releaseReceiver();
    const std::string& getSelectedName() const { return selected_; }
    ofSharedFrameReader::Status lastStatus() const { return reader_.lastStatus(); }

private:
    std::vector<std::string> senders_;
    std::string selected_;
    ofSharedFrameReader reader_;
    ofPixels pixels_;
};

class SpoutReceiver {
public:
    SpoutReceiver() = default;
    SpoutReceiver(const SpoutReceiver&) = delete;
    SpoutReceiver& operator=(const SpoutReceiver&) = delete;

    // Connects to the sender `name`; an empty name takes the active sender
    // (the first present) and is set to its name. True when a valid frame of
    // that sender was found; width and height are then its size.
    bool createReceiver(std::string& name, uint32_t& width, uint32_t& height);
    // Uploads the sender's newest frame into the texture. width and height
    // come in as the last known size; when the sender's size differs they are
    // set to the new one and the texture is left alone (the frame is kept and
    // uploaded by the next call, once the caller has resized). False when the
    // sender is gone or its frames are not valid.
    bool receiveTexture(const std::string& name, uint32_t& width, uint32_t& height, ofTexture& texture);
    void releaseReceiver();
    int getSenderCount() const;
    // Name of sender `index` in the order they are listed; false past the end.
    bool getSenderName(int index, std::string& name) const;
    // Nothing is locked across processes here: frames are copied under the
    // sequence check, so there is nothing to unbind.
    void unbindSharedTexture() {}
    ofSharedFrameReader::Status lastStatus() const { return reader_.lastStatus(); }

private:
    ofSharedFrameReader reader_;
    ofPixels pixels_;
    // A frame read but not uploaded yet (first frame, or one of a new size).
    bool pending_ = false;
};
