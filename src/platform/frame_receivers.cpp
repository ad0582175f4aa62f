/*
 * Polls the shared-memory transport for senders and hands on their frames. The NDI half caches a
 * list of sender names, follows one by name and leaves its frame in pixels_. The Spout half lists
 * senders afresh and works in two steps: createReceiver learns the size, then receiveTexture
 * uploads. pending_ links the two, marking a frame that was read but not yet uploaded.
 */
#include "platform/frame_receivers.h"

#include <algorithm>

namespace {

constexpr const char* kNdiKind = "ndi";
constexpr const char* kSpoutKind = "spout";

}  // namespace

std::string sharedFrameStatusText(ofSharedFrameReader::Status status) {
    switch (status) {
        case ofSharedFrameReader::Status::noSender:
            return "Sender not found";
        case ofSharedFrameReader::Status::invalidHeader:
            return "Sender frame not valid";
        case ofSharedFrameReader::Status::frame:
        case ofSharedFrameReader::Status::noNewFrame:
        case ofSharedFrameReader::Status::busy:
            break;
    }
    return {};
}

// ---- NDI ----

int NdiReceiver::getSenderCount() {
    senders_ = ofSharedFrame::listSenderNames(kNdiKind);
    return int(senders_.size());
}

std::string NdiReceiver::getSenderName(int index) const {
    if (index < 0 || size_t(index) >= senders_.size()) return {};
    return senders_[size_t(index)];
}

bool NdiReceiver::setSenderIndex(int index) {
    // An index outside the last list gives an empty name, so the next test covers both a bad index
    // and an unchanged choice. The reader then follows the name, not the position in the list.
    const std::string name = getSenderName(index);
    if (name.empty() || name == selected_) return false;
    selected_ = name;
    reader_.setObjectName(ofSharedFrame::objectName(kNdiKind, selected_));
    return true;
}

void NdiReceiver::releaseReceiver() { reader_.close(); }

bool NdiReceiver::receiveFrame() {
    if (selected_.empty()) {
        // getSenderCount() also refills senders_, which setSenderIndex(0) looks into, so it has to
        // come first.
        if (getSenderCount() == 0) return false;
        setSenderIndex(0);
    }
    return reader_.read(pixels_, true);
}

// ---- Spout ----

int SpoutReceiver::getSenderCount() const { return int(ofSharedFrame::listSenderNames(kSpoutKind).size()); }

bool SpoutReceiver::getSenderName(int index, std::string& name) const {
    const std::vector<std::string> senders = ofSharedFrame::listSenderNames(kSpoutKind);
    if (index < 0 || size_t(index) >= senders.size()) return false;
    name = senders[size_t(index)];
    return true;
}

bool SpoutReceiver::createReceiver(std::string& name, uint32_t& width, uint32_t& height) {
    std::string target = name;
    if (target.empty() && !getSenderName(0, target)) return false;
    reader_.setObjectName(ofSharedFrame::objectName(kSpoutKind, target));
    pending_ = false;
    if (!reader_.read(pixels_, false)) return false;
    name = target;
    width = uint32_t(pixels_.getWidth());
    height = uint32_t(pixels_.getHeight());
    pending_ = true;
    return true;
}

bool SpoutReceiver::receiveTexture(const std::string& name, uint32_t& width, uint32_t& height, ofTexture& texture) {
    reader_.setObjectName(ofSharedFrame::objectName(kSpoutKind, name));
    if (reader_.read(pixels_, true)) {
        pending_ = true;
    } else {
        // noNewFrame and busy carry on, because a frame kept from an earlier call may still wait
        // for its upload.
        const auto status = reader_.lastStatus();
        if (status == ofSharedFrameReader::Status::noSender || status == ofSharedFrameReader::Status::invalidHeader) {
            pending_ = false;
            return false;
        }
    }
    if (!pending_) return true;
    const uint32_t w = uint32_t(pixels_.getWidth());
    const uint32_t h = uint32_t(pixels_.getHeight());
    // With 640x480 passed in and a 1280x720 frame, this call reports the new size and leaves
    // pending_ set. The next call, given 1280x720, uploads that frame even if nothing newer came.
    if (w != width || h != height) {
        width = w;
        height = h;
        return true;
    }
    texture.loadData(pixels_);
    pending_ = false;
    return true;
}

void SpoutReceiver::releaseReceiver() {
    reader_.close();
    pending_ = false;
}
