#pragma once
// Box kind 4: the picture of a texture-sharing sender on this machine, chosen
// by the `reciever` parameter over the registered senders and drawn as the NDI
// box draws. Connecting takes the sender's name as the box's name; a sender
// that goes away is searched for again by that name every frame.
//
// Main thread only (OpenGL).

#include <cstdint>
#include <string>

#include "graph/RKbox.h"
#include "platform/frame_receivers.h"
#include "platform/gl/texture.h"

class RKbox_spout : public RKbox {
public:
    RKbox_spout() = default;

    // What the box writes while it finds no sender.
    static constexpr const char* kNoSenderText = "No sender detected";

    // Base setup; directory "spoutReceiver"; the texture at the render size;
    // the seven parameters (as the NDI box); kind 4; not connected, no sender
    // name, index 0.
    void setup(std::string directory, std::string name) override;
    // Selects again the sender at the stored index (compositions call it after loading).
    void reload() override { reloadSource(); }
    void reloadSource() { selectSpoutSender(selectedIndex); }
    // Base update, the receiving step, then render when scheduled.
    void update() override;
    void draw() override;
    // The framebuffer's note, else the texture's, else the receiver status.
    NodeStatus nodeStatus() const override;
    // Nothing while off; otherwise the received picture, placed.
    void render() override;
    // Base clear, then lets go of the sender.
    void clear() override;

    // Takes the name of sender `index` (in the order the senders are listed) as
    // the sender to connect to, and marks the box not connected. Returns the
    // number of senders; an index with no sender changes nothing.
    int32_t selectSpoutSender(int32_t index);
    // Not connected: tries to connect (the status says kNoSenderText when no
    // sender answers; the box shows it). Connected: receives a frame,
    // follows a new size (texture and main window) or lets go of a sender that
    // is gone. Then maps `reciever` onto the sender count and selects anew.
    void receiveSpoutFrame();
    // Allocates the texture within the GPU-memory budget; false (texture
    // released, logged once) when refused.
    bool allocateTexture(int width, int height);

    // Why no picture arrives (kNoSenderText, "Sender frame not valid"), empty
    // while connected.
    const std::string& receiverStatus() const { return status; }

    // Index of "scale ratio"; -1 before setup.
    int32_t scaleRatioIndex = -1;
    SpoutReceiver receiver;
    ofTexture texture;
    // The texture's share of the GPU-memory budget (it follows the sender's size).
    GpuMemoryClaim textureMemory;
    // The sender to connect to; empty means whichever sender is active.
    std::string senderName;
    uint32_t senderWidth = 0;
    uint32_t senderHeight = 0;
    bool connected = false;
    // Sender index derived from `reciever`.
    int32_t selectedIndex = 0;

private:
    void setStatus(const std::string& text);
    std::string status;
};
