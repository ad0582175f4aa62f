/*
 * Puts a capture back end behind the video grabber that paints its frames from the test's device
 * records. The constructor installs a factory, and the back ends it makes work directly on the
 * owner's device list: publish() changes what the next take paints, and their counters are visible
 * to the test at once. The owner must therefore outlive them.
 */
#include "support/synthetic_cameras.h"

namespace morvane::test {

class SyntheticCameras::Backend : public ofBaseVideoGrabber {
public:
    explicit Backend(SyntheticCameras& owner) : owner_(owner) {}
    ~Backend() override { close(); }

    std::vector<ofVideoDevice> listDevices() const override {
        std::vector<ofVideoDevice> out;
        for (const Device& d : owner_.devices_) {
            ofVideoDevice v;
            v.id = d.id;
            v.deviceName = d.name;
            v.hardwareName = "synthetic:" + std::to_string(d.id);
            v.bAvailable = d.available;
            out.push_back(v);
        }
        return out;
    }
    bool setup(int deviceId, int width, int height, int) override {
        // Closing first means a failed setup leaves no device open, not even the previous one.
        close();
        for (Device& d : owner_.devices_) {
            if (d.id != deviceId) continue;
            if (d.refusesToOpen || !d.available) {
                status_ = "synthetic device refuses to open";
                return false;
            }
            d.opens += 1;
            d.width = width;
            d.height = height;
            d.fresh = true;
            // This points into the owner's vector, so the list must not grow or shrink while a
            // device is open.
            open_ = &d;
            status_.clear();
            return true;
        }
        status_ = "no such synthetic device";
        return false;
    }
    bool takeNewFrame(ofPixels& rgba) override {
        if (!open_) return false;
        // Counts each attempt on an open device, including those that find no new frame.
        open_->takes += 1;
        if (!open_->fresh) return false;
        open_->fresh = false;
        rgba.allocate(open_->width, open_->height, 4);
        for (int y = 0; y < open_->height; ++y) {
            // The halving rounds down, so an odd width gives the right colour the extra column: at
            // width 5, columns 0 and 1 are left and 2 to 4 right.
            for (int x = 0; x < open_->width; ++x) rgba.setColor(x, y, x < open_->width / 2 ? open_->left : open_->right);
        }
        return true;
    }
    std::string status() const override { return status_; }
    void close() override {
        if (open_) open_->closes += 1;
        open_ = nullptr;
    }

private:
    SyntheticCameras& owner_;
    Device* open_ = nullptr;
    std::string status_;
};

SyntheticCameras::SyntheticCameras(std::vector<Device> devices) : devices_(std::move(devices)) {
    ofVideoGrabber::setBackendFactory([this] { return std::make_unique<Backend>(*this); });
}

SyntheticCameras::~SyntheticCameras() { ofVideoGrabber::setBackendFactory({}); }

SyntheticCameras::Device& SyntheticCameras::device(int id) {
    for (Device& d : devices_) {
        if (d.id == id) return d;
    }
    // Reached for an unknown id: the index is past the end of the list, so at() throws
    // std::out_of_range.
    return devices_.at(size_t(-1));
}

void SyntheticCameras::publish(int id, const ofColor& left, const ofColor& right) {
    Device& d = device(id);
    d.left = left;
    d.right = right;
    d.fresh = true;
}

int SyntheticCameras::openCount() const {
    int n = 0;
    for (const Device& d : devices_) n += d.opens - d.closes;
    return n;
}

}  // namespace morvane::test
