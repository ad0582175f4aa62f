// Live output computations without GL.
#include "mapping/LiveOutputMath.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

namespace {

// Shared by the id generator and the display name, so that the number cut from an id is the one
// generated.
constexpr const char* kIdPrefix = "output_";

// The leading integer of a typed text (an optional minus, then digits), 0 when
// there is none; a number too long for 32 bits saturates.
int64_t typedInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // Reading stops at the first character that is not a digit, so "12px" gives 12 and a lone "-"
    // gives 0.
    const bool negative = i < text.size() && text[i] == '-';
    if (negative || (i < text.size() && text[i] == '+')) ++i;
    int64_t value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        any = true;
        // Capped at 2147483648 after every digit, so even a very long text cannot overflow. The
        // cap is one above the 32-bit maximum so that a negative number can reach -2147483648; the
        // final clamp brings positive ones down to 2147483647.
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), std::numeric_limits<int32_t>::max() + int64_t(1));
    }
    if (!any) return 0;
    value = negative ? -value : value;
    return std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

double roundHalfAway(double v) { return std::round(v); }

std::string integerText(double v) {
    // Converting a NaN, an infinity or a value beyond 64 bits to an integer is undefined, hence
    // this test and the clamp that follows.
    if (!std::isfinite(v)) return "0";
    const double r = std::clamp(roundHalfAway(v), -9.0e15, 9.0e15);
    return std::to_string(int64_t(r));
}

}  // namespace

std::vector<MonitorInfo> buildMonitorList(const std::vector<ofMonitorDesc>& found) {
    std::vector<MonitorInfo> list;
    for (size_t i = 0; i < found.size(); ++i) {
        const ofMonitorDesc& d = found[i];
        if (!d.hasVideoMode) continue;
        MonitorInfo m;
        m.name = d.name.empty() ? "Monitor " + std::to_string(i + 1) : d.name;
        // Counts skipped monitors too, so it can differ from the position in the returned list: if
        // the second of three has no video mode, the entries at 0 and 1 have ordinals 0 and 2.
        m.ordinal = int32_t(i);
        m.x = d.x;
        m.y = d.y;
        m.width = d.width;
        m.height = d.height;
        m.primary = d.primary;
        list.push_back(std::move(m));
    }
    return list;
}

// Returns a position in the list, not an ordinal, or -1. With a name, the ordinal only chooses
// between monitors of that name: for A, B, B with ordinals 0, 1, 2, asking for B with 2 gives 2, B
// with 0 gives 1, and C with 0 gives -1.
int32_t findOutputMonitor(const std::vector<MonitorInfo>& monitors, const std::string& name, int32_t ordinal) {
    if (name.empty()) {
        for (size_t i = 0; i < monitors.size(); ++i) {
            if (monitors[i].ordinal == ordinal) return int32_t(i);
        }
        return -1;
    }
    int32_t firstNamed = -1;
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (monitors[i].name != name) continue;
        if (monitors[i].ordinal == ordinal) return int32_t(i);
        if (firstNamed < 0) firstNamed = int32_t(i);
    }
    return firstNamed;
}

int32_t primaryMonitorIndex(const std::vector<MonitorInfo>& monitors) {
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (monitors[i].primary) return int32_t(i);
    }
    // With no monitor marked primary the first one serves; -1 is returned only for an empty list.
    return monitors.empty() ? -1 : 0;
}

// Turns the normalised crop into source pixels and moves every edge inward by the bezel, or
// outward when it is negative. For a 1920x1080 source, crop x 0.25, y 0, w 0.5, h 1 and bezel 10,
// the edges are left 490, top 10, right 1430 and bottom 1070, giving 940x1060.
ofRectangle outputCropRectFor(float sourceW, float sourceH, double cropX, double cropY, double cropW, double cropH,
                              int32_t bezel) {
    const float W = sourceW;
    const float H = sourceH;
    const float b = float(clampBezel(bezel));
    const float rl = float(double(W) * cropX);
    const float rt = float(double(H) * cropY);
    const float rw = float(double(W) * cropW);
    const float rh = float(double(H) * cropH);
    // Unlike std::clamp, this stays defined when the lower bound exceeds the upper one, which a
    // source under one pixel can cause.
    const auto clampTo = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
    const float left = clampTo(rl + b, 0.0f, std::max(W - 1.0f, 0.0f));
    const float top = clampTo(rt + b, 0.0f, std::max(H - 1.0f, 0.0f));
    // Starting the range at left + 1 keeps the rectangle at least one pixel wide when the bezel
    // consumes the whole crop. Left was held to W - 1, so that bound still fits in a source of one
    // pixel or more.
    const float right = clampTo(rl + rw - b, left + 1.0f, W);
    const float bottom = clampTo(rt + rh - b, top + 1.0f, H);
    return ofRectangle(left, top, right - left, bottom - top);
}

int32_t clampOutputSide(int64_t side) { return int32_t(std::clamp<int64_t>(side, kOutputMinSide, kOutputMaxSide)); }

int32_t clampBezel(int64_t bezel) { return int32_t(std::clamp<int64_t>(bezel, -kOutputMaxBezel, kOutputMaxBezel)); }

void centreOnMonitor(const MonitorInfo& monitor, int32_t w, int32_t h, int32_t& x, int32_t& y) {
    // Widened to 64 bits before subtracting. A window wider than its monitor gets a negative
    // offset: 2560 on a 1920 monitor at x 0 starts at -320.
    x = int32_t(int64_t(monitor.x) + (int64_t(monitor.width) - w) / 2);
    y = int32_t(int64_t(monitor.y) + (int64_t(monitor.height) - h) / 2);
}

std::string outputDisplayNameFor(const std::string& id, int32_t index) {
    const std::string prefix = kIdPrefix;
    // "output_7" becomes "Output 7". An id with another prefix, or with nothing after it, is named
    // by its position counted from 1.
    if (id.size() > prefix.size() && id.compare(0, prefix.size(), prefix) == 0) return "Output " + id.substr(prefix.size());
    return "Output " + std::to_string(int64_t(index) + 1);
}

std::string nextFreeOutputId(const std::vector<LiveOutput>& outputs, int32_t& counter) {
    std::set<std::string> used;
    for (const LiveOutput& o : outputs) used.insert(o.id);
    for (;;) {
        // Resetting before the increment keeps the counter from overflowing. It advances past
        // every id tried: with output_1 and output_3 in use and the counter at 1, the result is
        // output_2 and the counter is left at 3.
        if (counter < 1 || counter == std::numeric_limits<int32_t>::max()) counter = 1;
        std::string id = kIdPrefix + std::to_string(counter++);
        if (!used.count(id)) return id;
    }
}

void clampLiveOutputFields(LiveOutput& o) {
    o.width = clampOutputSide(o.width);
    o.height = clampOutputSide(o.height);
    // std::clamp lets a NaN through, so non-finite values are replaced before any range is
    // applied.
    const auto finiteOr = [](double v, double fallback) { return std::isfinite(v) ? v : fallback; };
    o.crop_w = std::clamp(finiteOr(o.crop_w, 1.0), 0.0001, 1.0);
    o.crop_h = std::clamp(finiteOr(o.crop_h, 1.0), 0.0001, 1.0);
    // Needs the already clamped size, which keeps the upper bound from going negative. With crop_w
    // 0.5, a crop_x of 0.8 becomes 0.5.
    o.crop_x = std::clamp(finiteOr(o.crop_x, 0.0), 0.0, 1.0 - o.crop_w);
    o.crop_y = std::clamp(finiteOr(o.crop_y, 0.0), 0.0, 1.0 - o.crop_h);
    o.bezel_px = clampBezel(o.bezel_px);
    o.phys_x = finiteOr(o.phys_x, 0.0);
    o.phys_y = finiteOr(o.phys_y, 0.0);
    o.phys_w = std::max(0.0, finiteOr(o.phys_w, 0.0));
    o.phys_h = std::max(0.0, finiteOr(o.phys_h, 0.0));
    o.monitor_index = std::max(0, o.monitor_index);
    if (o.source_mode != kOutputSourceFixedBox) o.source_mode = kOutputSourceMain;
}

// Field numbers match the positions in outputFieldTexts; an unknown number changes nothing. Text
// without a number counts as 0 and is then clamped like any other value.
void applyOutputFieldText(LiveOutput& o, int32_t field, const std::string& text, float sourceW, float sourceH,
                          bool spatial) {
    const int64_t v = typedInteger(text);
    // At least 1, because typed pixels are divided by these sides.
    const double W = std::max(1.0, double(sourceW));
    const double H = std::max(1.0, double(sourceH));
    switch (field) {
        case 0: o.width = clampOutputSide(v); break;
        case 1: o.height = clampOutputSide(v); break;
        case 2:
        case 3: {
            if (spatial) {
                (field == 2 ? o.phys_x : o.phys_y) = double(v);
                break;
            }
            const double side = field == 2 ? W : H;
            const double size = field == 2 ? o.crop_w : o.crop_h;
            // The furthest corner that keeps the crop inside the source. With a side of 1920 and a
            // size of 0.5 the limit is 960, so typing 1000 stores 0.5.
            const int64_t limit = std::max<int64_t>(int64_t(std::round((1.0 - size) * side)), 0);
            (field == 2 ? o.crop_x : o.crop_y) = double(std::clamp<int64_t>(v, 0, limit)) / side;
            break;
        }
        case 4:
        case 5: {
            if (spatial) {
                (field == 4 ? o.phys_w : o.phys_h) = double(std::max<int64_t>(v, 0));
                break;
            }
            const double side = field == 4 ? W : H;
            double& size = field == 4 ? o.crop_w : o.crop_h;
            double& corner = field == 4 ? o.crop_x : o.crop_y;
            size = double(std::clamp<int64_t>(v, 1, std::max<int64_t>(int64_t(side), 1))) / side;
            // Growing the crop pulls its corner back so that it still ends inside the source: at
            // corner 0.5, typing 1440 of 1920 makes the size 0.75 and the corner 0.25.
            corner = std::min(corner, 1.0 - size);
            break;
        }
        case 6: {
            const double m = std::min(W * o.crop_w, H * o.crop_h);
            // Leaves at least two pixels of the shorter crop side when the bezel is taken from
            // both edges: for 960 the limit is 479, and 960 - 958 is 2.
            const int64_t limit = std::max<int64_t>(int64_t(m / 2.0) - 1, 0);
            const int64_t magnitude = std::clamp<int64_t>(v < 0 ? -v : v, 0, limit);
            // The typed text sets only the magnitude; the sign comes from the stored bezel. With
            // -12 stored, typing 20 gives -20.
            o.bezel_px = clampBezel(o.bezel_px < 0 ? -magnitude : magnitude);
            break;
        }
        default: break;
    }
}

std::vector<std::string> outputFieldTexts(const LiveOutput& o, float sourceW, float sourceH, bool spatial) {
    std::vector<std::string> texts(7);
    texts[0] = std::to_string(o.width);
    texts[1] = std::to_string(o.height);
    if (spatial) {
        texts[2] = integerText(o.phys_x);
        texts[3] = integerText(o.phys_y);
        texts[4] = integerText(o.phys_w);
        texts[5] = integerText(o.phys_h);
    } else {
        texts[2] = integerText(double(sourceW) * o.crop_x);
        texts[3] = integerText(double(sourceH) * o.crop_y);
        texts[4] = integerText(double(sourceW) * o.crop_w);
        texts[5] = integerText(double(sourceH) * o.crop_h);
    }
    // Shown without its sign, so that entering the displayed text again keeps a negative bezel
    // negative.
    texts[6] = std::to_string(std::abs(int64_t(clampBezel(o.bezel_px))));
    return texts;
}
