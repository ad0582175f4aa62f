#pragma once
// Box kind 7: the picture of a network video sender, chosen by the `reciever`
// parameter over the senders found, drawn at the render size stretched (and
// zoomed) or placed by scale and offset. A sender that disappears leaves the
// last picture; one that comes back, at any size, is followed.
//
// Main thread only (OpenGL).

#include <cstdint>
#include <string>

#include "graph/RKbox.h"
#include "platform/frame_receivers.h"
#include "platform/gl/texture.h"

class RKbox_ndi : public RKbox {
public:
    RKbox_ndi() = default;

    // Base setup; directory "ndiReceiver"; the texture at the render size; the
    // seven parameters (scalex, scaley, offsetx, offsety 0.5; strech on;
    // reciever 0; "scale ratio" 1 in 0.1..4); kind 7.
    void setup(std::string directory, std::string name) override;
    // Base update, a receive, the sender choice from `reciever`, then render
    // when scheduled.
    void update() override;
    void draw() override;
    // The framebuffer's note, else the texture's.
    NodeStatus nodeStatus() const override;
    // Nothing while off; otherwise the received picture, placed.
    void render() override;
    // Base clear, then lets go of the sender.
    void clear() override;

    // Why no picture arrives ("Sender not found", "Sender frame not valid"),
    // empty while the sender is fine.
    const std::string& receiverStatus() const { return status; }

    // Allocates the texture within the GPU-memory budget; false (texture
    // released, logged once) when refused.
    bool allocateTexture(int width, int height);

    // Index of "scale ratio"; -1 before setup.
    int32_t scaleRatioIndex = -1;
    NdiReceiver receiver;
    ofTexture texture;
    // The texture's share of the GPU-memory budget (it follows the sender's size).
    GpuMemoryClaim textureMemory;
    // Name of the sender last selected through `reciever`.
    std::string senderName;
    // Sender index derived from `reciever` at the last update.
    int32_t selectedIndex = 0;

private:
    std::string status;
};
