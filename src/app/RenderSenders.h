#pragma once
// The senders of the active render: their shared name, the Spout and NDI
// switches (saved in settings.xml) and the size the Spout sender publishes at.
// The application starts them in setup, feeds them the active render once an
// update (ofAppOutputs.cpp) and releases them at shutdown.
//
// Main thread only.

#include <array>

#include "platform/frame_senders.h"

class RenderSenders {
public:
    // Names both senders "Morvane", creates the NDI one at the render size
    // (read back asynchronously) and sets the size the Spout sender will be
    // created at on its first send.
    void start(int renderWidth, int renderHeight);
    // Publishes `fbo` through each sender that is switched on; the Spout sender
    // is created here, and tried again next time when that fails.
    void send(ofFbo& fbo);
    // Frees both senders' shared frames.
    void release();

    std::array<char, 256> senderName{};
    SpoutSender spoutSender;
    bool spoutSenderCreated = false;
    bool spouton = false;
    NdiSender ndiSender;
    bool ndion = true;
    // Pixels; the render size at start-up.
    float spoutWidth = 0.0f;
    float spoutHeight = 0.0f;
};
