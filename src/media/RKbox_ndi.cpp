#include "media/RKbox_ndi.h"

#include <iostream>

#include "graph/rk_constants.h"
#include "media/MediaBoxCommon.h"
#include "media/ReceiverRender.h"
#include "platform/log.h"

void RKbox_ndi::setup(std::string dir, std::string name) {
    (void)dir;
    RKbox::setup("ndiReceiver", std::move(name));
    texture.allocate(renderWidth, renderHeight, GL_RGBA);
    scaleRatioIndex = addReceiverParameters(*this);
    tipo = int32_t(BoxKind::ndi);
    senderName.clear();
    selectedIndex = 0;
}

void RKbox_ndi::update() {
    RKbox::update();
    receiver.receiveImage(texture);

    const int32_t count = receiver.getSenderCount();
    const std::string next = count == 0 ? "Sender not found" : sharedFrameStatusText(receiver.lastStatus());
    if (next != status && !next.empty()) ofLogWarning("RKbox_ndi") << nombre << ": " << next;
    status = next;

    const int32_t index = receiverIndex(parameters.getValue(kReceiverReciever), count);
    if (index != selectedIndex) {
        selectedIndex = index;
        std::cout << "Cantidad de NDI senders " << count << "\n";
        for (int32_t i = 0; i < count; ++i) {
            const std::string name = receiver.getSenderName(i);
            std::cout << "NDI sender " << i << ":" << name << "\n";
            if (i != index) continue;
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

void RKbox_ndi::draw() { drawBoxWithPreview(*this); }

void RKbox_ndi::render() { renderReceivedPicture(*this, texture, scaleRatioIndex); }

void RKbox_ndi::clear() {
    RKbox::clear();
    receiver.releaseReceiver();
    std::cout << "CORRE CLEAR NDI " << std::endl;
}
