// The DEBUG ADVANCED panel: every status row plus the framebuffers, video
// memory and open capture sources, in titled sections laid out in two
// balanced columns at the lower left of the NODES screen. Rebuilt every frame
// it is open; nothing is kept between frames.
#include "app/ofApp.h"
#include "screens/DebugReadouts.h"
#include "screens/StatusRows.h"

namespace {

// Accent colour of the panel's outline, heading and section titles; the rule under each title uses
// it at lower alpha.
const ofColor kAccent(0, 175, 190);
const ofColor kHint(100, 110, 120);

// What both column passes share. The sections are borrowed by pointer, so the vector must outlive
// the drawing; drawSourcesMemoryPanel keeps it as a local for the whole call.
struct PanelContext {
    float top = 0.0f;
    DebugPanelMetrics metrics;
    const std::vector<DebugSection>* sections = nullptr;
    bool galleryRunning = false;
};

// Rows are matched by their label text, so renaming a label in buildStatusRows without changing it
// here drops the highlight. Two rows are labelled "transition", the state and the CPU time; only a
// value containing RUNNING lights up, which leaves the time plain.
bool isHighlighted(const StatusRow& row, bool galleryRunning) {
    if (row.label == "active sequence") return galleryRunning;
    return row.label == "transition" && row.value.find("RUNNING") != std::string::npos;
}

// Text of the panel by colour, drawn in one call per colour at the end.
struct PanelText {
    std::vector<ofTextRun> titles, labels, values, alerts, highlights;
};

// Lays out one column for the sections in [first, end), clamped to the list. Rules are drawn at
// once, while text is only queued in the shared PanelText, so both columns can be filled before
// anything is written.
void drawSourcesList(const PanelContext& context, PanelText& text, int32_t first, int32_t end, float x, float width,
                     float valueColumn) {
    const DebugPanelMetrics& m = context.metrics;
    const std::vector<DebugSection>& sections = *context.sections;
    float y = context.top + m.topMargin + m.titleBand;
    const float valueX = x + valueColumn;
    const float dividerX = valueX - m.dividerInset * 0.5f;
    const float dividerTop = y - m.rowHeight * 0.4f;
    float dividerBottom = dividerTop;
    const int32_t last = std::min<int32_t>(end, int32_t(sections.size()));
    for (int32_t i = std::max(first, 0); i < last; ++i) {
        const DebugSection& section = sections[size_t(i)];
        if (!section.title.empty()) {
            text.titles.push_back({section.title, x, y});
            ofSetColor(kAccent, 55);
            ofDrawLine(x, y + 6.0f, x + width, y + 6.0f);
        }
        // The heading height is added even for an untitled section, so its rows keep the same
        // spacing.
        y += m.headingHeight;
        for (const StatusRow& row : section.rows) {
            text.labels.push_back({row.label, row.indent ? x + 12.0f : x, y});
            if (!row.value.empty()) {
                // An alert outranks a highlight, so a row that qualifies for both is queued once,
                // as an alert.
                std::vector<ofTextRun>& runs = row.alert                                    ? text.alerts
                                               : isHighlighted(row, context.galleryRunning) ? text.highlights
                                                                                            : text.values;
                runs.push_back({row.value, valueX, y});
            }
            y += m.rowHeight;
        }
        // By now y is one row past the last baseline, so taking back 0.6 of a row ends the divider
        // 0.4 below it. With 20 px rows and a last baseline at 100, y is 120 and the divider stops
        // at 108. An empty range leaves it with zero length.
        dividerBottom = y - m.rowHeight * 0.6f;
        y += m.sectionGap;
    }
    ofSetColor(55, 55, 65, 90);
    ofDrawLine(dividerX, dividerTop, dividerX, dividerBottom);
}

}  // namespace

// Data is collected first, then grouped, then measured, because the size of the card depends on
// the finished sections. The same metrics object serves the layout and the drawing.
void ofApp::drawSourcesMemoryPanel() {
    const DebugReport report = buildDebugReport();
    std::vector<StatusRow> rows = buildStatusRows();
    appendSourcesMemoryRows(rows, report);
    const std::vector<DebugSection> sections = groupDebugSections(rows);

    PanelContext context;
    context.sections = &sections;
    context.galleryRunning = canvas.gallery.galleryOn;
    const DebugPanelGeometry g = layoutDebugPanel(sections, context.metrics, float(ofGetWidth()), float(ofGetHeight()));
    context.top = g.top;

    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(15, 20, 25, 242);
    ofDrawRectRounded(g.x, g.top, g.width, g.height, 6.0f);
    ofNoFill();
    ofSetColor(kAccent, 110);
    ofDrawRectRounded(g.x, g.top, g.width, g.height, 6.0f);
    ofFill();

    const float baseline = g.top + context.metrics.topMargin + 12.6f;
    ofSetColor(kAccent);
    uiFont.drawString("DEBUG ADVANCED", 38.0f, baseline);
    const std::string hint = "ctrl+D to close";
    ofSetColor(kHint);
    // Right-aligned by its measured width, 18 px inside the card. With x 20, width 600 and a 90 px
    // hint, the text starts at 512.
    uiFont.drawString(hint, g.width + g.x - 18.0f - uiFont.stringWidth(hint), baseline);

    PanelText text;
    // The left column stops at g.split and the right one starts there, so no section is repeated
    // or dropped between them.
    drawSourcesList(context, text, 0, g.split, g.leftX, g.leftWidth, g.leftValueColumn);
    drawSourcesList(context, text, g.split, int32_t(sections.size()), g.rightX, g.rightWidth, g.rightValueColumn);
    ofSetColor(kAccent);
    uiFont.drawStrings(text.titles);
    ofSetColor(kHint);
    uiFont.drawStrings(text.labels);
    ofSetColor(200);
    uiFont.drawStrings(text.values);
    ofSetColor(226, 174, 64);
    uiFont.drawStrings(text.highlights);
    ofSetColor(255, 80, 80);
    uiFont.drawStrings(text.alerts);
    ofPopStyle();
}
