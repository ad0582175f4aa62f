/*
 * Publishes one framebuffer over NDI and Spout. The NDI sender is created up front in start, the
 * Spout sender by the first send with its switch on, from the name and size that start stored, so
 * start has to run first.
 */
#include "app/RenderSenders.h"

#include <cstring>

#include "platform/of.h"

void RenderSenders::start(int renderWidth, int renderHeight) {
    // Copies one byte less than the zeroed array holds, so the name stays terminated.
    std::strncpy(senderName.data(), "Morvane", senderName.size() - 1);

    ndiSender.setReadback(true);
    ndiSender.setAsync(true);
    ndiSender.createSender(senderName.data(), renderWidth, renderHeight);

    spoutSenderCreated = false;
    spoutWidth = float(renderWidth);
    spoutHeight = float(renderHeight);
}

void RenderSenders::send(ofFbo& fbo) {
    if (spouton) {
        if (!spoutSenderCreated) {
            spoutSenderCreated = spoutSender.createSender(senderName.data(), int(spoutWidth), int(spoutHeight), 0);
        }
        if (spoutSenderCreated && ofGetWidth() > 0 && ofGetHeight() > 0) {
            // Framebuffers store the top row first, as the frame transport does.
            spoutSender.sendTexture(fbo.getTexture(), int(spoutWidth), int(spoutHeight));
        }
    }
    if (ndion) ndiSender.sendImage(fbo, false);
}

void RenderSenders::release() {
    ndiSender.releaseSender();
    spoutSender.releaseSender();
}
