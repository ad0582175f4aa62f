/*
 * Turns a stored playback state into bounded numbers and works out where the picture is drawn.
 * Reading fills the transport field by field and ends in clampTransport, so the range is ordered
 * before applyLoopMode measures its span; writing puts the same fields back as text. applyLoopMode
 * settles a playhead that its caller has already advanced. fitMediaRect stands apart from the
 * transport and works on the plain numbers it is given.
 */
#include "media/MediaTransport.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>

#include "platform/utils.h"
#include "platform/xml.h"

namespace {

// Each bound tested upper first, as the rest of the transport code does.
float clampUpperFirst(float v, float lo, float hi) {
    if (v > hi) return hi;
    if (v < lo) return lo;
    return v;
}

// A number the way a default output stream writes it (six significant digits,
// "." as the point whatever the user's locale).
std::string streamNumber(float v) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Six digits round the value: 0.12345678 is saved as 0.123457, so a reloaded playhead can
    // differ slightly from the saved one.
    out << v;
    return out.str();
}

void appendValue(ofXml& media, const char* name, const std::string& text) { media.appendChild(name).set(text); }

// A non-finite number from a file reads as an unparsable one: 0.
float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

// Landing exactly on the edge counts as passing it: OUT when running forward, IN when running in
// reverse. Once parks there and stops, Loop jumps to the opposite edge and drops the overshoot,
// and PingPong folds the overshoot back into the range.
bool MediaTransport::applyLoopMode(float& p) {
    const bool passed = reverse ? rangein >= p : p >= rangeout;
    if (!passed) return false;
    if (loopmode == int32_t(MediaLoopMode::Once)) {
        p = reverse ? rangein : rangeout;
        playing = false;
    } else if (loopmode == int32_t(MediaLoopMode::Loop)) {
        p = reverse ? rangeout : rangein;
    } else {
        const float span = rangeout - rangein;
        // A range with almost no width leaves no room to bounce, and the fmod and division below
        // need a span above zero. The playhead is pinned to IN and the direction kept.
        if (span <= 0.000001f) {
            p = rangein;
            return true;
        }
        // With the range 0.2..0.8 running forward, p = 0.9 overshoots by 0.1, no whole span, and
        // becomes 0.7 in reverse. p = 1.5 overshoots by 0.7, one whole span and 0.1, and becomes
        // 0.3, still forward.
        const float overshoot = std::max(reverse ? rangein - p : p - rangeout, 0.0f);
        const float folded = std::fmod(overshoot, span);
        const bool evenSpans = int64_t(std::floor(overshoot / span)) % 2 == 0;
        // An even number of whole spans leaves the playhead on the far side,
        // moving away from the edge it just passed; odd ones bring it back.
        if (reverse == evenSpans) {
            p = rangein + folded;
            reverse = false;
        } else {
            p = rangeout - folded;
            reverse = true;
        }
    }
    return true;
}

void clampTransport(MediaTransport& t) {
    t.rangein = clampUpperFirst(t.rangein, 0.0f, 1.0f);
    t.rangeout = t.rangeout > 1.0f ? 1.0f : std::max(t.rangein, t.rangeout);
    if (t.position > t.rangeout) {
        t.position = t.rangeout;
    } else if (t.position < t.rangein) {
        t.position = t.rangein;
    }
    t.rate = clampUpperFirst(t.rate, 0.25f, 4.0f);
    t.volume = clampUpperFirst(t.volume, 0.0f, 1.0f);
}

bool readMediaState(const ofXml& boxElement, MediaTransport& t) {
    const ofXml media = boxElement.getChild("media");
    if (!media) return false;
    auto readInt = [&](const char* name, int32_t& field, int32_t hi) {
        if (const ofXml e = media.getChild(name)) field = std::clamp(int32_t(e.getIntValue()), int32_t(0), hi);
    };
    auto readFloat = [&](const char* name, float& field) {
        if (const ofXml e = media.getChild(name)) field = finiteOrZero(e.getFloatValue());
    };
    auto readBool = [&](const char* name, bool& field) {
        if (const ofXml e = media.getChild(name)) field = e.getBoolValue();
    };
    readInt("fitmode", t.fitmode, 4);
    readInt("loopmode", t.loopmode, 2);
    readFloat("position", t.position);
    readFloat("rangein", t.rangein);
    readFloat("rangeout", t.rangeout);
    readFloat("rate", t.rate);
    readFloat("volume", t.volume);
    readBool("playing", t.playing);
    readBool("reverse", t.reverse);
    // Without a saved user direction the running one stands in, so `reverse` has to be read before
    // this.
    if (const ofXml e = media.getChild("userreverse")) {
        t.userreverse = e.getBoolValue();
    } else {
        t.userreverse = t.reverse;
    }
    readBool("muted", t.muted);
    // Runs once the fields are in, because their bounds depend on each other; clamping the
    // position earlier would measure it against the old range.
    clampTransport(t);
    return true;
}

void writeMediaState(ofXml& boxElement, const MediaTransport& t) {
    ofXml media = boxElement.appendChild("media");
    appendValue(media, "transformversion", "2");
    appendValue(media, "fitmode", std::to_string(t.fitmode));
    appendValue(media, "loopmode", std::to_string(t.loopmode));
    appendValue(media, "position", streamNumber(t.position));
    appendValue(media, "rangein", streamNumber(t.rangein));
    appendValue(media, "rangeout", streamNumber(t.rangeout));
    appendValue(media, "rate", streamNumber(t.rate));
    appendValue(media, "playing", t.playing ? "1" : "0");
    appendValue(media, "reverse", t.reverse ? "1" : "0");
    appendValue(media, "userreverse", t.userreverse ? "1" : "0");
    appendValue(media, "muted", t.muted ? "1" : "0");
    appendValue(media, "volume", streamNumber(t.volume));
}

int32_t readMediaTransformVersion(const ofXml& boxElement) {
    const ofXml version = boxElement.getChild("media").getChild("transformversion");
    return version ? int32_t(version.getIntValue()) : 1;
}

ofRectangle fitMediaRect(float mw, float mh, float tw, float th, int32_t fitmode, float scaleX, float scaleY,
                         float offsetX, float offsetY, float zoom, float manualWidthFactor) {
    const float z = clampUpperFirst(zoom, 0.1f, 4.0f);
    ofRectangle r;
    // Custom ignores the media size, so it gives a rectangle even while that size is zero, where
    // the other modes return an empty one. With a width factor of 2, scaleX 0.5 spans the full
    // target width.
    if (fitmode == int32_t(MediaFitMode::Custom)) {
        const float w = scaleX * manualWidthFactor * tw;
        const float h = scaleY * th;
        r.set((tw - w) / 2.0f, (th - h) / 2.0f, w, h);
        r.scaleFromCenter(z);
    } else {
        if (mw <= 0.0f || mh <= 0.0f) return {};
        if (fitmode == int32_t(MediaFitMode::Stretch)) {
            r.set(0.0f, 0.0f, tw, th);
        } else if (fitmode == int32_t(MediaFitMode::Native)) {
            r.set((tw - mw) / 2.0f, (th - mh) / 2.0f, mw, mh);
        } else {
            const float sx = tw / mw, sy = th / mh;
            // For 200x100 media in a 100x100 target the ratios are 0.5 and 1: Fill takes 1 and
            // crops to 200x100 at x = -50, the others take 0.5 and give 100x50 at y = 25.
            const float s = fitmode == int32_t(MediaFitMode::Fill) ? std::max(sx, sy) : std::min(sx, sy);
            r.set((tw - mw * s) / 2.0f, (th - mh * s) / 2.0f, mw * s, mh * s);
        }
        const glm::vec2 c = r.getCenter();
        r.setFromCenter(c.x, c.y, r.width * 2.0f * scaleX, r.height * 2.0f * scaleY);
        r.scaleFromCenter(z);
    }
    // Uses the final size, so it must follow the scaling. From the centred place, offset 0 puts
    // the picture just outside the left or top edge, 0.5 leaves it, and 1 puts it just outside the
    // right or bottom.
    r.translate((tw + r.width) * (offsetX - 0.5f), (th + r.height) * (offsetY - 0.5f));
    return r;
}
