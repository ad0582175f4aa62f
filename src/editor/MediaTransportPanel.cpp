/*
 * Draws the media transport and turns presses, drags and keys into changes of the selected box's
 * MediaTransport. Drawing and input read the same layout rectangles, and one without width is
 * neither drawn nor hit. A press changes a value at once, opens a time field or stores a drag
 * target, and later drag calls work from that stored target, not from what lies under the pointer.
 * Keys edit the text of the time field a press opened, and Return writes it back. Positions, IN
 * and OUT are fractions 0..1 of the clip, turned into times just for display and typing.
 */
#include "editor/MediaTransportPanel.h"

#include <algorithm>
#include <cmath>

#include "composition/CueState.h"
#include "editor/MediaTimeText.h"
#include "editor/Tooltip.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/RKdragobject.h"
#include "graph/rk_constants.h"
#include "media/RKMediaInspectable.h"
#include "platform/gl/graphics.h"
#include "platform/gl/polyline.h"
#include "platform/keys.h"
#include "platform/utils.h"

namespace {

const ofColor kAccent(0, 175, 190), kSelected(0, 135, 150), kIdle(20, 25, 30), kHover(40, 48, 56),
    kOutline(55, 55, 65), kAmber(226, 174, 64);

// The borders are excluded, so a point on the edge shared by two touching fields hits neither. The
// width test makes an element that was not laid out unreachable.
bool strictlyInside(const ofRectangle& r, float x, float y) {
    return r.width > 0.0f && x > r.x && x < r.x + r.width && y > r.y && y < r.y + r.height;
}

bool hovered(const ofRectangle& r) { return strictlyInside(r, getUiMouseX(), getUiMouseY()); }

void drawCentredText(const std::string& text, const ofRectangle& r, const ofColor& colour) {
    ofSetColor(colour);
    const float w = tiny_font.stringWidth(text);
    tiny_font.drawString(text, r.x + (r.width - w) / 2.0f, r.y + r.height / 2.0f + 3.0f);
}

float mapClamped(float x, float inLo, float inHi, float outLo, float outHi) {
    if (inHi - inLo == 0.0f) return outLo;
    const float t = std::clamp((x - inLo) / (inHi - inLo), 0.0f, 1.0f);
    return outLo + t * (outHi - outLo);
}

// Ends an IN or OUT change: OUT follows IN up, or IN follows OUT down.
void setRangeEdge(MediaTransport& t, int32_t field, float p) {
    // A field other than 1 counts as OUT. With IN 0.2 and OUT 0.5, setting IN to 0.7 moves both to
    // 0.7: the range may shrink to nothing but does not turn round.
    if (field == 1) {
        t.rangein = p;
        if (t.rangeout < p) t.rangeout = p;
    } else {
        t.rangeout = p;
        if (t.rangein > p) t.rangein = p;
    }
}

}  // namespace

const char* mediaFitLabel(int fitmode) {
    static const char* const labels[] = {"CUSTOM", "FIT", "FILL", "STRETCH", "ORIGINAL"};
    // The clamp keeps a mode outside 0..4 from reading past the table; 7 reads as ORIGINAL.
    return labels[std::clamp(fitmode, 0, 4)];
}

const char* mediaLoopLabel(int loopmode) {
    static const char* const labels[] = {"ONCE", "LOOP", "PING"};
    return labels[std::clamp(loopmode, 0, 2)];
}

void drawTransportField(const ofRectangle& r, const std::string& text, bool active) {
    if (r.width <= 0.0f) return;
    ofFill();
    ofSetColor(active ? kSelected : hovered(r) ? kHover : kIdle);
    ofDrawRectRounded(r, 3.0f);
    ofNoFill();
    ofSetColor(active ? kAccent : kOutline);
    ofDrawRectRounded(r, 3.0f);
    // Fill mode is shared drawing state and the outline switched it off, so it is turned on again
    // for whatever is drawn next.
    ofFill();
    if (!text.empty()) drawCentredText(text, r, active ? ofColor(255) : ofColor(200));
}

void drawTransportButton(const ofRectangle& r, int icon, bool active) {
    // The empty text leaves just the body, and the icon is drawn over it.
    drawTransportField(r, "", active);
    if (r.width <= 0.0f) return;
    const float cx = r.x + r.width / 2.0f, cy = r.y + r.height / 2.0f;
    ofSetColor(active ? ofColor(255) : ofColor(200));
    ofSetLineWidth(1.4f);
    ofFill();
    switch (icon) {
        case 0: {
            ofPolyline arc;
            // Seventeen points, 17 degrees apart, run from -45 to 227 degrees. The gap of 88
            // degrees is at the top, and the triangle puts an arrow head on the end at the upper
            // right.
            for (int i = 0; i <= 16; ++i) {
                const float a = float((-45.0 + 17.0 * i) * M_PI / 180.0);
                arc.addVertex(cx + 6.0f * std::cos(a), cy + 6.0f * std::sin(a));
            }
            arc.draw();
            ofDrawTriangle(cx + 4.2f, cy - 6.0f, cx + 9.0f, cy - 5.2f, cx + 6.2f, cy - 1.5f);
            break;
        }
        case 1:
            ofDrawLine(cx - 6.0f, cy - 6.0f, cx - 6.0f, cy + 6.0f);
            ofDrawTriangle(cx - 4.0f, cy, cx + 5.0f, cy - 6.0f, cx + 5.0f, cy + 6.0f);
            break;
        case 2:
            if (active) {
                ofDrawRectangle(cx - 5.0f, cy - 6.0f, 3.0f, 12.0f);
                ofDrawRectangle(cx + 2.0f, cy - 6.0f, 3.0f, 12.0f);
            } else {
                ofDrawTriangle(cx - 4.0f, cy - 7.0f, cx + 7.0f, cy, cx - 4.0f, cy + 7.0f);
            }
            break;
        case 3:
            ofDrawTriangle(cx + 4.0f, cy, cx - 5.0f, cy - 6.0f, cx - 5.0f, cy + 6.0f);
            ofDrawLine(cx + 6.0f, cy - 6.0f, cx + 6.0f, cy + 6.0f);
            break;
        case 4: {
            // Multiplying the x offsets by -1 mirrors the arrow, so one set of numbers serves both
            // directions.
            const float d = active ? -1.0f : 1.0f;
            ofDrawLine(cx - 7.0f * d, cy, cx + 7.0f * d, cy);
            ofDrawTriangle(cx + 7.0f * d, cy, cx + 2.0f * d, cy - 4.0f, cx + 2.0f * d, cy + 4.0f);
            break;
        }
        default:
            break;
    }
    // There is no style push in this function, so the line width is put back by hand.
    ofSetLineWidth(1.0f);
}

void drawTransportLevel(const ofRectangle& r, float level) {
    ofFill();
    ofSetColor(kAccent);
    // The line is inset by 4 px on each side: an 80 px field at level 0.5 gets 36 px of its 72.
    ofDrawRectangle(r.x + 4.0f, r.y + r.height - 3.0f, std::clamp(level, 0.0f, 1.0f) * (r.width - 8.0f), 1.5f);
}

// ---- The inspector's media transport ----

static RKMediaInspectable* selectedMedia(const RKboxgroup& canvas) {
    // The cast gives null for no selection as well as for a box that is not media, so the callers
    // need a single test.
    return dynamic_cast<RKMediaInspectable*>(canvas.getSelectedBox());
}

void InspectorPanel::drawTransportTimeField(const ofRectangle& rect, const std::string& label, float value,
                                            int32_t fieldId, const RKMediaInspectable& media) {
    const bool editing = mediaEditField == fieldId;
    // While the field is edited it shows the typed text, not the stored edge. Otherwise the
    // fraction is scaled to seconds: 0.25 of a 120 s clip reads 00:30.000.
    const std::string text = editing ? mediaEditText : formatMediaTime(double(value) * media.mediaDuration());
    drawTransportField(rect, label + text, editing);
}

void InspectorPanel::drawMediaTransport(RKMediaInspectable* media) {
    if (!media || transportPanelRect.width <= 0.0f) return;
    MediaTransport& t = media->mediaState();
    clampTransport(t);
    // Both early exits come before this push, so it is matched by the pop at the end.
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(15, 20, 25, 245);
    ofDrawRectRounded(transportPanelRect, 4.0f);
    ofNoFill();
    ofSetColor(55, 55, 65, 180);
    ofDrawRectRounded(transportPanelRect, 4.0f);
    ofFill();

    // The fit strip has its own test, apart from the playback controls below, so it can be shown
    // without them.
    if (transportFitRect.width > 0.0f) {
        const ofRectangle& strip = transportFitRect;
        const int s = std::clamp(int(t.fitmode), 0, 4);
        const float segment = strip.width / 5.0f;
        ofSetColor(kIdle);
        ofDrawRectRounded(strip, 3.0f);
        ofSetColor(kSelected);
        ofDrawRectRounded(ofRectangle(strip.x + float(s) * segment, strip.y, segment, strip.height), 3.0f);
        for (int i = 0; i < 5; ++i) {
            const ofRectangle cell(strip.x + float(i) * segment, strip.y, segment, strip.height);
            // The first cell gets no divider, because the strip's outline already draws that edge.
            if (i > 0) {
                ofSetColor(kOutline);
                ofDrawLine(cell.x, strip.y + 4.0f, cell.x, strip.y + strip.height - 4.0f);
            }
            drawCentredText(mediaFitLabel(i), cell, i == s ? ofColor(255) : ofColor(200));
        }
        ofNoFill();
        ofSetColor(kAccent);
        ofDrawRectRounded(strip, 3.0f);
        ofFill();
        tooltipAt("Object fit", strip.x, strip.y, strip.width, strip.height);
    }

    // The width of the play button stands for the whole group down to the time fields, so the
    // layout has to provide these rectangles together.
    if (transportPlayRect.width > 0.0f) {
        drawTransportButton(transportRestartRect, 0, false);
        drawTransportButton(transportPrevFrameRect, 1, false);
        drawTransportButton(transportPlayRect, 2, t.playing);
        drawTransportButton(transportNextFrameRect, 3, false);
        drawTransportButton(transportDirectionRect, 4, t.reverse);
        const auto tip = [](const char* text, const ofRectangle& r) { tooltipAt(text, r.x, r.y, r.width, r.height); };
        tip("Restart", transportRestartRect);
        tip("Previous frame", transportPrevFrameRect);
        tip(t.playing ? "Pause" : "Play", transportPlayRect);
        tip("Next frame", transportNextFrameRect);
        tip(t.reverse ? "Play forward" : "Play reverse", transportDirectionRect);

        drawTransportField(transportLoopRect, mediaLoopLabel(t.loopmode), true);
        drawTransportField(transportRateRect, ofToString(t.rate, 2) + "x", false);
        // Turns the rate range 0.25..4 into a level 0..1; normal speed sits at (1 - 0.25) / 3.75 =
        // 0.2. The press and drag code uses the same two limits.
        drawTransportLevel(transportRateRect, (t.rate - 0.25f) / 3.75f);
        // The press handler makes the same hasAudio test, so mute and volume are hidden and
        // unreachable together.
        if (media->hasAudio()) {
            drawTransportField(transportMuteRect, t.muted ? "MUTE" : "AUD", t.muted);
            drawTransportField(transportVolumeRect, std::to_string(int(t.volume * 100.0f)), false);
            drawTransportLevel(transportVolumeRect, t.volume);
        }

        const ofRectangle& line = transportTimelineRect;
        ofSetColor(kIdle);
        ofDrawRectRounded(line, 3.0f);
        const float inX = line.x + line.width * t.rangein, outX = line.x + line.width * t.rangeout;
        ofSetColor(0, 175, 190, 80);
        ofDrawRectangle(inX, line.y, outX - inX, line.height);
        ofSetColor(kAmber);
        ofDrawLine(inX, line.y, inX, line.y + line.height);
        ofDrawLine(outX, line.y, outX, line.y + line.height);
        ofSetColor(255);
        // Drawn after the range and its edges so that the playhead stays visible on top of them;
        // it stands out 2 px above and below.
        const float headX = line.x + line.width * t.position;
        ofDrawLine(headX, line.y - 2.0f, headX, line.y + line.height + 2.0f);

        drawTransportField(transportInButtonRect, "IN", false);
        drawTransportField(transportOutButtonRect, "OUT", false);
        tip("Set IN at playhead", transportInButtonRect);
        tip("Set OUT at playhead", transportOutButtonRect);
        // The ids 1 and 2 are the values mediaEditField holds and setRangeEdge expects.
        drawTransportTimeField(transportInFieldRect, "", t.rangein, 1, *media);
        drawTransportTimeField(transportOutFieldRect, "", t.rangeout, 2, *media);

        if (!media->isMediaReady()) {
            ofSetColor(kAmber);
            tiny_font.drawString(media->mediaStatusText(), line.x, line.y - 4.0f);
        }
    }
    ofPopStyle();
}

// Returns whether the panel takes the press. Once media is selected, a press inside the panel is
// taken even where it changes nothing, so that it does not reach what lies behind.
bool InspectorPanel::mediaTransportPressed(RKboxgroup& canvas) {
    RKMediaInspectable* media = selectedMedia(canvas);
    const float x = getUiMouseX(), y = getUiMouseY();
    if (!media || !strictlyInside(transportPanelRect, x, y)) return false;
    const bool onFit = strictlyInside(transportFitRect, x, y);
    // Until the media is ready only the fit strip reacts; a press elsewhere on the panel is
    // swallowed.
    if (!media->isMediaReady() && !onFit) return true;
    const bool onInField = strictlyInside(transportInFieldRect, x, y);
    const bool onOutField = strictlyInside(transportOutFieldRect, x, y);
    // A press on anything but the time fields closes an open edit and drops its text without
    // applying it.
    if (!onInField && !onOutField) {
        mediaEditField = 0;
        mediaEditText.clear();
    }
    MediaTransport& t = media->mediaState();
    // Drag targets: 0 playhead, 1 IN, 2 OUT, 3 rate, 4 volume, 5 fit strip. mediaTransportDragged
    // reads these numbers, and 1 and 2 go straight to setRangeEdge.
    const auto startDrag = [&](int32_t target) {
        mediaDragActive = true;
        mediaDragTarget = target;
    };
    if (onFit) {
        const ofRectangle& strip = transportFitRect;
        // On a strip 200 px wide, a press 150 px in gives 3.75, cut to 3 (STRETCH). The clamp
        // covers rounding up to 5 at the right end. The hit test has already ruled out a zero
        // width.
        t.fitmode = std::clamp(int32_t((x - strip.x) / strip.width * 5.0f), int32_t(0), int32_t(4));
        startDrag(5);
    } else if (strictlyInside(transportRestartRect, x, y)) {
        media->jumpToRangeStart();
    } else if (strictlyInside(transportPrevFrameRect, x, y)) {
        media->scrubFrames(-1);
    } else if (strictlyInside(transportNextFrameRect, x, y)) {
        media->scrubFrames(+1);
    } else if (strictlyInside(transportPlayRect, x, y)) {
        t.playing = !t.playing;
    } else if (strictlyInside(transportDirectionRect, x, y)) {
        t.reverse = !t.reverse;
        // The user's choice is kept apart from the running direction, so that a change of loop
        // mode can restore it.
        t.userreverse = t.reverse;
    } else if (strictlyInside(transportLoopRect, x, y)) {
        // A new loop mode brings back the direction the user chose.
        t.reverse = t.userreverse;
        t.loopmode = (t.loopmode + 1) % 3;
    } else if (strictlyInside(transportRateRect, x, y)) {
        startDrag(3);
        // The value is set on the press too, so a click without movement already counts.
        t.rate = mapClamped(x, transportRateRect.x, transportRateRect.getRight(), 0.25f, 4.0f);
    } else if (media->hasAudio() && strictlyInside(transportMuteRect, x, y)) {
        t.muted = !t.muted;
    } else if (media->hasAudio() && strictlyInside(transportVolumeRect, x, y)) {
        startDrag(4);
        t.volume = mapClamped(x, transportVolumeRect.x, transportVolumeRect.getRight(), 0.0f, 1.0f);
    } else if (strictlyInside(transportInButtonRect, x, y)) {
        // The edge goes to the playhead; if that lies beyond the other edge, the other edge comes
        // along.
        setRangeEdge(t, 1, std::clamp(t.position, 0.0f, 1.0f));
        clampTransport(t);
    } else if (strictlyInside(transportOutButtonRect, x, y)) {
        setRangeEdge(t, 2, std::clamp(t.position, 0.0f, 1.0f));
        clampTransport(t);
    } else if (onInField || onOutField) {
        mediaEditField = onInField ? 1 : 2;
        const float value = onInField ? t.rangein : t.rangeout;
        mediaEditText = formatMediaTime(double(value) * media->mediaDuration());
        // Marks the text as untouched: the first character typed replaces it whole instead of
        // being appended.
        mediaEditFresh = true;
    } else if (strictlyInside(transportTimelineRect, x, y)) {
        const ofRectangle& line = transportTimelineRect;
        const float at = mapClamped(x, line.x, line.getRight(), 0.0f, 1.0f);
        const float tolerance = 7.0f / line.width;
        const bool nearIn = std::fabs(at - t.rangein) <= tolerance;
        const bool nearOut = std::fabs(at - t.rangeout) <= tolerance;
        if (nearIn) {
            // When both edges are in reach, the side of IN decides. With both at 0.5, a press at
            // 0.505 takes OUT and one at 0.495 takes IN, so a closed range can be opened either
            // way.
            startDrag(nearOut && at >= t.rangein ? 2 : 1);
        } else if (nearOut) {
            startDrag(2);
        } else {
            startDrag(0);
            media->setMediaPosition(std::clamp(at, t.rangein, t.rangeout));
        }
    } else {
        // Bare panel background: the press is taken, but nothing was edited, so the canvas is not
        // notified.
        return true;
    }
    clampTransport(t);
    canvas.notifySelectedEdited();
    return true;
}

bool InspectorPanel::mediaTransportDragged(RKboxgroup& canvas) {
    // Target 0 is a real drag, that of the playhead, so the target alone cannot tell whether a
    // drag runs.
    if (!mediaDragActive && mediaDragTarget == 0) return false;
    RKMediaInspectable* media = selectedMedia(canvas);
    if (!media) return true;
    MediaTransport& t = media->mediaState();
    const float x = getUiMouseX();
    const int32_t target = mediaDragTarget;
    // Targets 0, 1 and 2 share the timeline. Just x is used from here on, so the pointer may leave
    // the element up or down without ending the drag.
    const ofRectangle& rect = target == 5   ? transportFitRect
                              : target == 3 ? transportRateRect
                              : target == 4 ? transportVolumeRect
                                            : transportTimelineRect;
    // A panel laid out again without the element (the media went away) ends nothing but moves nothing.
    if (!(rect.width > 0.0f)) return true;
    const float along = mapClamped(x, rect.x, rect.getRight(), 0.0f, 1.0f);
    if (target == 5) {
        t.fitmode = std::clamp(int32_t((x - rect.x) / rect.width * 5.0f), int32_t(0), int32_t(4));
    } else if (target == 3) {
        t.rate = 0.25f + along * 3.75f;
    } else if (target == 4) {
        t.volume = along;
    } else if (target == 1 || target == 2) {
        // Dragging one edge past the other pushes the other along.
        setRangeEdge(t, target, along);
    } else {
        media->setMediaPosition(std::clamp(along, t.rangein, t.rangeout));
    }
    clampTransport(t);
    canvas.notifySelectedEdited();
    return true;
}

// Needs an open edit, as a field other than 1 is treated as OUT.
void InspectorPanel::mediaFieldKey(RKboxgroup& canvas, int key) {
    RKMediaInspectable* media = selectedMedia(canvas);
    if (!media) {
        mediaEditField = 0;
        return;
    }
    MediaTransport& t = media->mediaState();
    const int32_t field = mediaEditField;
    // Drops the typed text. Steps made with the arrow keys are already in the range and stay
    // there.
    if (key == OF_KEY_ESC) {
        mediaEditField = 0;
        mediaEditText.clear();
    } else if (key == OF_KEY_UP || key == OF_KEY_DOWN) {
        // The step starts from the stored edge, not from the text, so half-typed input is replaced
        // by the stepped time.
        const float value = field == 1 ? t.rangein : t.rangeout;
        const float stepped = std::clamp(media->stepFrames(value, key == OF_KEY_UP ? 1 : -1), 0.0f, 1.0f);
        setRangeEdge(t, field, stepped);
        mediaEditText = formatMediaTime(double(stepped) * media->mediaDuration());
        mediaEditFresh = false;
    } else if (key == OF_KEY_RETURN) {
        double position = 0.0;
        // Text that does not parse leaves the range alone, and the edit closes either way. The
        // parser does not clamp, so it is done here: in a 120 s clip "0:30" gives 0.25 and "200"
        // ends at 1.
        if (parseMediaTime(mediaEditText, media->mediaDuration(), media->mediaFrameCount(), position)) {
            setRangeEdge(t, field, float(std::clamp(position, 0.0, 1.0)));
            canvas.notifySelectedEdited();
        }
        mediaEditField = 0;
    } else if (key == OF_KEY_BACKSPACE) {
        // Backspace on untouched text clears all of it, later ones take one character.
        if (mediaEditFresh) {
            mediaEditText.clear();
        } else if (!mediaEditText.empty()) {
            mediaEditText.pop_back();
        }
        mediaEditFresh = false;
    } else if (key == '.' || key == ':' || key == 'f' || key == 'F' || (key >= '0' && key <= '9')) {
        if (mediaEditFresh) mediaEditText.clear();
        mediaEditText.push_back(char(key));
        mediaEditFresh = false;
    }
}
