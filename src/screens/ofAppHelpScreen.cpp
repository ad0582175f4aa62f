// The HELP screen: the reference page laid out for the window and language
// (cached; only the scrollbar is recomputed per call), its drawing, and the
// mouse rules of the language toggle, the scrollbar and the wheel.
#include "app/ofApp.h"
#include "editor/Tooltip.h"
#include "editor/UiHelpers.h"
#include "graph/rk_constants.h"
#include "screens/HelpLayout.h"

namespace {

// Accent for the headings, the step badges and the language button.
const ofColor kAccent(0, 175, 190);

}  // namespace

// Returns a reference to the cached layout, not a copy, so a later call can change what a caller
// is holding. Drawing and mouse handling both go through here and so work with the same
// rectangles.
const HelpLayout& ofApp::layoutHelpText() {
    HelpLayout placed;
    placeHelpFrame(placed, float(ofGetWidth()), float(ofGetHeight()));
    // The freshly placed frame is compared with the cached one, along with the language. Text is
    // measured and wrapped again only when the check fails, which spares that work on ordinary
    // frames.
    if (!helpRowsStillValid(helpScreen->helpLayout, helpScreen->helpLayoutLanguage, placed, uiLanguage)) {
        // Frame and content go into the cache before the rows are laid out, since layoutHelpRows
        // works on that same object.
        helpScreen->helpLayout.frame = placed.frame;
        helpScreen->helpLayout.content = placed.content;
        layoutHelpRows(helpScreen->helpLayout, uiLanguage, [](const std::string& s) { return p_font.stringWidth(s); });
        helpScreen->helpLayoutLanguage = uiLanguage;
    }
    // Runs on every call because the scroll position can change while the rows stay valid.
    placeHelpScrollbar(helpScreen->helpLayout, helpScreen->helpScroll);
    return helpScreen->helpLayout;
}

void ofApp::drawHelpScreen() {
    const HelpLayout& page = layoutHelpText();
    // The limit is known only after the layout. Clamping here catches a position left over from a
    // taller page, for instance after the window was enlarged.
    helpScreen->helpScroll = clampHelpScroll(helpScreen->helpScroll, page.maxScroll);
    const bool spanish = uiLanguage != 0;

    drawPanelCard(page.frame, spanish ? "AYUDA" : "HELP", spanish ? "teclado y flujo de trabajo" : "keyboard and workflow");
    // The button names the language it switches to, and its tooltip is written in that language
    // too.
    drawButton(page.toggle, spanish ? "EN" : "ES", false, true, kAccent);
    tooltipAt(spanish ? "Show this screen in English" : "Ver esta pantalla en espanol", page.toggle.x, page.toggle.y,
              page.toggle.width, page.toggle.height);

    // The visible rows' text is gathered by font and colour and drawn in a
    // few calls; badges and rules go first, so nothing covers the text.
    std::vector<ofTextRun> headings, white, rowText, paragraphs, tags;
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    {
        // Clips partly visible rows at the edges of the content area. The clip ends with this
        // block, so the queued text and the scrollbar must be drawn before the closing brace.
        ScopedScissor clip(page.content);
        const float bottom = page.content.getBottom();
        for (const HelpLayoutRow& row : page.rows) {
            const float top = page.content.y + row.y - helpScreen->helpScroll;
            // Rows wholly above the view are skipped, and the first one below it ends the loop,
            // which relies on rows being sorted by y. With content at 100, a scroll of 250 and a
            // 20 px row at 120, top is -30 and the row ends at -10, so it is skipped.
            if (page.content.y > top + row.height) continue;
            if (top > bottom) break;
            switch (row.kind) {
                case HelpRowKind::Gap: break;
                case HelpRowKind::Heading:
                    if (!row.lines.empty()) headings.push_back({row.lines.front(), page.columnLeft, top + 13.0f});
                    ofSetColor(55, 55, 65, 150);
                    ofSetLineWidth(1.0f);
                    ofDrawLine(page.columnLeft, top + 20.0f, page.columnLeft + page.columnWidth, top + 20.0f);
                    break;
                case HelpRowKind::Step: {
                    ofFill();
                    ofSetColor(kAccent, 185);
                    ofDrawRectRounded(page.columnLeft, top, 22.0f, 18.0f, 4.0f);
                    // Centres the key in the 22 px badge: an 8 px wide key starts 7 px in.
                    white.push_back(
                        {row.key, page.columnLeft + (22.0f - p_font.stringWidth(row.key)) / 2.0f, top + 13.0f});
                    float y = top + 12.0f;
                    for (const std::string& line : row.lines) {
                        rowText.push_back({line, page.columnLeft + 34.0f, y});
                        y += 15.0f;
                    }
                    break;
                }
                case HelpRowKind::KeyRow:
                case HelpRowKind::Paragraph: {
                    // A key normally shares its first line with the text, which then starts at
                    // textLeft. A key on its own line pushes the text 17 px down and back to the
                    // left edge, where paragraphs also start.
                    float y = top + 12.0f;
                    const bool keyRow = row.kind == HelpRowKind::KeyRow;
                    if (keyRow && !row.key.empty()) {
                        white.push_back({row.key, page.columnLeft, y});
                        if (row.keyOnOwnLine) y += 17.0f;
                    }
                    const float x = !keyRow || row.keyOnOwnLine ? page.columnLeft : page.textLeft;
                    for (const std::string& line : row.lines) {
                        (keyRow ? rowText : paragraphs).push_back({line, x, y});
                        y += 15.0f;
                    }
                    // An empty name means the row has no tag. Tags are right-aligned to the column
                    // on the row's first line.
                    const char* tag = helpTagName(row.tag);
                    if (keyRow && *tag != 0) {
                        tags.push_back(
                            {tag, page.columnLeft + page.columnWidth - small_font.stringWidth(tag), top + 12.0f});
                    }
                    break;
                }
            }
        }
        ofSetColor(kAccent);
        editorFont.drawStrings(headings);
        ofSetColor(255);
        p_font.drawStrings(white);
        ofSetColor(200);
        p_font.drawStrings(rowText);
        ofSetColor(150);
        p_font.drawStrings(paragraphs);
        ofSetColor(100, 110, 120);
        small_font.drawStrings(tags);
        if (page.scrollable) {
            ofFill();
            ofSetColor(90, 100, 110, 60);
            ofDrawRectRounded(page.track, 3.0f);
            // The thumb brightens when the pointer is anywhere on the track, not just on the
            // thumb.
            const bool overTrack = page.track.inside(float(ofGetMouseX()), float(ofGetMouseY()));
            if (overTrack) {
                ofSetColor(100, 110, 120);
            } else {
                ofSetColor(70, 80, 90);
            }
            ofDrawRectRounded(page.thumb, 3.0f);
        }
    }
    ofPopStyle();
}

// Returns true when the press was used. The thumb is tested before the track because it lies on
// it; the other way round, grabbing the thumb would count as a track press and move the page.
bool ofApp::helpMousePressed(float x, float y, int button) {
    if (button != OF_MOUSE_BUTTON_LEFT) return false;
    const HelpLayout& page = layoutHelpText();
    if (page.toggle.inside(x, y)) {
        uiLanguage = uiLanguage == 0 ? 1 : 0;
        helpScreen->helpScroll = 0.0f;
        helpScreen->helpThumbDragging = false;
        // No language has the number -1, so the next layoutHelpText call must wrap the rows again.
        // The page reference above still holds the old language's layout, so nothing reads it
        // after this.
        helpScreen->helpLayoutLanguage = -1;
        return true;
    }
    if (!page.scrollable) return false;
    if (page.thumb.inside(x, y)) {
        helpScreen->helpThumbDragging = true;
        // Remembers where the thumb was held so that it does not jump when the drag starts: a
        // press at 212 on a thumb at 200 keeps an offset of 12.
        helpScreen->helpThumbGrabOffset = y - page.thumb.y;
        return true;
    }
    if (page.track.inside(x, y)) {
        // A track press moves the page first and then becomes a drag held at the middle of the
        // thumb, so the button can stay down and keep scrolling.
        helpScreen->helpScroll = helpScrollForTrackPress(page, y);
        helpScreen->helpThumbDragging = true;
        helpScreen->helpThumbGrabOffset = page.thumb.height * 0.5f;
        return true;
    }
    return false;
}

// Acts only after helpMousePressed has started a drag. If the page has since come to fit the
// window, the drag ends and the scroll returns to the top.
void ofApp::helpMouseDragged(float y) {
    if (!helpScreen->helpThumbDragging) return;
    const HelpLayout& page = layoutHelpText();
    if (!page.scrollable) {
        helpScreen->helpThumbDragging = false;
        helpScreen->helpScroll = 0.0f;
        return;
    }
    helpScreen->helpScroll = helpScrollForThumbDrag(page, y, helpScreen->helpThumbGrabOffset);
}

void ofApp::helpMouseScrolled(float scrollY) {
    // The layout is fetched even for the wheel, so that the limit fits the present window size.
    const HelpLayout& page = layoutHelpText();
    helpScreen->helpScroll = helpScrollAfterWheel(helpScreen->helpScroll, scrollY, page.maxScroll);
}
