#pragma once
// Box kind 4: the picture of a texture-sharing sender on this machine, chosen
// by the `reciever` parameter over the registered senders. Until receiving
// lands the box keeps searching: it reports "No sender detected" and renders
// transparent.
//
// Main thread only (OpenGL).

#include <cstdint>
#include <string>

#include "graph/RKbox.h"

class RKbox_spout : public RKbox {
public:
    RKbox_spout() = default;

    // What the box writes while it finds no sender.
    static constexpr const char* kNoSenderText = "No sender detected";

    // Base setup; directory "spoutReceiver"; the seven parameters (as the NDI
    // box: scalex, scaley, offsetx, offsety 0.5; strech on; reciever 0; "scale
    // ratio" 1 in 0.1..4); kind 4; not connected, no sender name, index 0.
    void setup(std::string directory, std::string name) override;
    // Selects again the sender at the stored index (compositions call it after loading).
    void reload() override { reloadSource(); }
    void reloadSource() { selectSpoutSender(selectedIndex); }
    // Base update, the receiving step, then render when scheduled.
    void update() override;
    void draw() override;
    // Nothing while off; otherwise a transparent output.
    void render() override;

    // Takes the name of sender `index` (in the order the senders are listed) as
    // the sender to connect to, and marks the box not connected. Returns the
    // number of senders; an index with no sender changes nothing.
    int32_t selectSpoutSender(int32_t index);
    // Not connected: writes kNoSenderText at (20, 20) on the current target.
    // Then maps `reciever` (0..1) onto the sender count and selects a new index.
    void receiveSpoutFrame();
    // Index of "scale ratio"; -1 before setup.
    int32_t scaleRatioIndex = -1;
    // The sender to connect to; empty means whichever sender is active.
    std::string senderName;
    bool connected = false;
    // Sender index derived from `reciever`.
    int32_t selectedIndex = 0;
};
