/*
 * Shows the picture of a network sender. Each update takes a frame from the receiver, uploads it
 * into a texture that follows the frame's size, and then maps the `reciever` parameter onto the
 * senders found. A size the GPU-memory budget refuses leaves the box without a texture, and the
 * frame held by the receiver is tried again on later updates. Drawing uses whatever the texture
 * holds, so the last picture outlives a sender that stops.
 */
#include "media/RKbox_ndi.h"

#include <iostream>

#include "graph/rk_constants.h"
#include "media/MediaBoxCommon.h"
#include "media/ReceiverRender.h"
#include "platform/log.h"

void RKbox_ndi::setup(std::string dir, std::string name) {
    (void)dir;
    RKbox::setup("ndiReceiver", std::move(name));
    textureMemory.release();
    allocateTexture(renderWidth, renderHeight);
    scaleRatioIndex = addReceiverParameters(*this);
    tipo = int32_t(BoxKind::ndi);
    senderName.clear();
    selectedIndex = 0;
}

void RKbox_ndi::update() {
    RKbox::update();
    // The texture takes the sender's size, which the sender chooses: it asks
    // the budget first. A frame it refused waits in the receiver and is shown
    // once the budget has room, even when the sender sends nothing new.
    const bool arrived = receiver.receiveFrame();
    const ofPixels& frame = receiver.frame();
    if ((arrived || !texture.isAllocated()) && frame.isAllocated() &&
        allocateTexture(int(frame.getWidth()), int(frame.getHeight()))) {
        texture.loadData(frame);
    }

    const int32_t count = receiver.getSenderCount();
    const std::string next = count == 0 ? "Sender not found" : sharedFrameStatusText(receiver.lastStatus());
    // Logged when the text changes, so a missing sender does not fill the log at every update. An
    // empty text, the good state, is stored silently.
    if (next != status && !next.empty()) ofLogWarning("RKbox_ndi") << nombre << ": " << next;
    status = next;

    const int32_t index = receiverIndex(parameters.getValue(kReceiverReciever), count);
    // The senders are walked when the derived index changes. setup stores 0, so a parameter that
    // maps to 0 from the start does not enter here and senderName stays empty.
    if (index != selectedIndex) {
        selectedIndex = index;
        std::cout << "Cantidad de NDI senders " << count << "\n";
        for (int32_t i = 0; i < count; ++i) {
            const std::string name = receiver.getSenderName(i);
            std::cout << "NDI sender " << i << ":" << name << "\n";
            if (i != index) continue;
            // The old connection goes first, so the receiver does not hold two senders while the
            // index changes.
            receiver.releaseReceiver();
            senderName = name;
            if (receiver.setSenderIndex(i)) {
                std::cout << "Selected [" << name << "]\n";
            } else {
                std::cout << "Same sender\n";
            }
        }
        std::cout << "-------------------------------------\n"
                  << "activesender :" << index << "\n"
                  << "Name active sender :" << senderName << std::endl;
    }
    if (renderThisFrame) render();
}

bool RKbox_ndi::allocateTexture(int width, int height) {
    return allocateReceivedTexture(*this, texture, textureMemory, width, height, "RKbox_ndi");
}

void RKbox_ndi::draw() { drawBoxWithPreview(*this); }

RKbox::NodeStatus RKbox_ndi::nodeStatus() const {
    return memoryStatusWith({&textureMemory});
}

void RKbox_ndi::render() { renderReceivedPicture(*this, texture, scaleRatioIndex); }

void RKbox_ndi::clear() {
    RKbox::clear();
    receiver.releaseReceiver();
    texture.clear();
    textureMemory.release();
    std::cout << "CORRE CLEAR NDI " << std::endl;
}
