#include "media/RKbox_spout.h"

#include <cmath>

#include "graph/rk_constants.h"
#include "media/MediaBoxCommon.h"
#include "platform/gl/graphics.h"
#include "platform/shared_frame.h"

namespace {

constexpr int32_t kRecieverParameter = 5;

}  // namespace

void RKbox_spout::setup(std::string dir, std::string name) {
    (void)dir;
    RKbox::setup("spoutReceiver", std::move(name));
    addPlacementParameters(parameters);
    parameters.addBool(true, "strech");
    parameters.addFloat(0.0f, "reciever", false);
    scaleRatioIndex = addScaleRatioParameter(parameters);
    tipo = int32_t(BoxKind::spout);
    connected = false;
    senderName.clear();
    selectedIndex = 0;
}

int32_t RKbox_spout::selectSpoutSender(int32_t index) {
    const std::vector<std::string> senders = ofSharedFrame::listSenderNames("spout");
    if (index >= 0 && size_t(index) < senders.size()) {
        senderName = senders[size_t(index)];
        connected = false;
    }
    return int32_t(senders.size());
}

void RKbox_spout::receiveSpoutFrame() {
    ofSetColor(255);
    if (!connected && p_font.isLoaded()) p_font.drawString(kNoSenderText, 20.0f, 20.0f);

    const int32_t count = int32_t(ofSharedFrame::listSenderNames("spout").size());
    const int32_t next = int32_t(std::trunc(parameters.getValue(kRecieverParameter) * float(count)));
    if (next != selectedIndex) {
        selectedIndex = next;
        selectSpoutSender(next);
    }
}

void RKbox_spout::update() {
    RKbox::update();
    receiveSpoutFrame();
    if (renderThisFrame) render();
}

void RKbox_spout::draw() { drawBoxWithPreview(*this); }

void RKbox_spout::render() {
    if (!getOnoff()) return;
    clearBoxOutput(*this);
}
