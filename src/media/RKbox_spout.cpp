/*
 * Receives the picture of a texture-sharing sender through two states, searching and connected.
 * Each update makes one step: while searching it tries to connect by senderName, and while
 * connected it receives into the texture, follows a new size, or falls back to searching. At the
 * end of a step the `reciever` parameter may pick another sender, which also leads back to
 * searching. render then places whatever the texture holds.
 */
#include "media/RKbox_spout.h"

#include "graph/rk_constants.h"
#include "media/MediaBoxCommon.h"
#include "media/ReceiverRender.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"
#include "platform/window.h"

void RKbox_spout::setup(std::string dir, std::string name) {
    (void)dir;
    RKbox::setup("spoutReceiver", std::move(name));
    textureMemory.release();
    allocateTexture(renderWidth, renderHeight);
    scaleRatioIndex = addReceiverParameters(*this);
    tipo = int32_t(BoxKind::spout);
    connected = false;
    senderName.clear();
    selectedIndex = 0;
}

int32_t RKbox_spout::selectSpoutSender(int32_t index) {
    const int32_t count = receiver.getSenderCount();
    std::string name;
    for (int32_t i = 0; i < count; ++i) {
        // A sender whose name cannot be read is passed over like one of another index, so the
        // present connection stays as it is.
        if (i != index || !receiver.getSenderName(i, name)) continue;
        receiver.releaseReceiver();
        senderName = name;
        connected = false;
    }
    return count;
}

bool RKbox_spout::allocateTexture(int width, int height) {
    return allocateReceivedTexture(*this, texture, textureMemory, width, height, "RKbox_spout");
}

void RKbox_spout::setStatus(const std::string& text) {
    // A failed search repeats at every update; comparing with the stored text logs it once.
    if (text != status && !text.empty()) ofLogWarning("RKbox_spout") << nombre << ": " << text;
    status = text;
}

void RKbox_spout::receiveSpoutFrame() {
    ofSetColor(255);
    if (!connected) {
        if (receiver.createReceiver(senderName, senderWidth, senderHeight)) {
            nombre = senderName;
            allocateTexture(int(senderWidth), int(senderHeight));
            connected = true;
            setStatus({});
            // Connecting ends the step. The first picture is received on the next update, and
            // `reciever` is not looked at until then.
            return;
        }
        const bool invalid = receiver.lastStatus() == ofSharedFrameReader::Status::invalidHeader;
        setStatus(invalid ? sharedFrameStatusText(receiver.lastStatus()) : kNoSenderText);
    } else {
        // A texture the budget refused is asked for again only once the budget
        // changed; without it no frame is taken (taking one would allocate it).
        if (!texture.isAllocated() && !allocateTexture(int(senderWidth), int(senderHeight))) return;
        // The size is kept from before the call so that a change made while receiving can be
        // noticed.
        const uint32_t lastW = senderWidth, lastH = senderHeight;
        if (!receiver.receiveTexture(senderName, senderWidth, senderHeight, texture)) {
            receiver.releaseReceiver();
            connected = false;
            return;
        }
        if (senderWidth != lastW || senderHeight != lastH) {
            allocateTexture(int(senderWidth), int(senderHeight));
            ofSetWindowShape(int(senderWidth), int(senderHeight));
            // The next update receives into the texture at its new size.
            return;
        }
        if (texture.isAllocated()) texture.draw(0.0f, 0.0f, float(renderWidth), float(renderHeight));
    }

    // Reached while searching too, so another sender can be chosen when the wanted one does not
    // answer.
    const int32_t count = receiver.getSenderCount();
    const int32_t next = receiverIndex(parameters.getValue(kReceiverReciever), count);
    if (next != selectedIndex) {
        selectedIndex = next;
        // This marks the box not connected; the connection itself is made on the next update.
        selectSpoutSender(next);
    }
}

void RKbox_spout::update() {
    RKbox::update();
    receiveSpoutFrame();
    if (renderThisFrame) render();
}

void RKbox_spout::draw() {
    drawBoxWithPreview(*this);
}

// The status goes on the node: text written during the update would land in
// the back buffer that the frame's drawing clears first.
RKbox::NodeStatus RKbox_spout::nodeStatus() const {
    // A refusal by the memory budget takes precedence over the receiver's text, which fills the
    // note when it is empty.
    NodeStatus note = memoryStatusWith({&textureMemory});
    if (note.text.empty()) note.text = status;
    return note;
}

void RKbox_spout::render() { renderReceivedPicture(*this, texture, scaleRatioIndex); }

void RKbox_spout::clear() {
    RKbox::clear();
    texture.clear();
    textureMemory.release();
    receiver.releaseReceiver();
    receiver.unbindSharedTexture();
}
