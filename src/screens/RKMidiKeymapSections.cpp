// The sections of the MIDI KEYMAP screen: "Parameter index", "Global
// functions" and "Add shader box" in the left column, and the CUSTOM BINDS
// list at the foot of the right column. Each row shows what it binds, its
// trigger or a status, and its Learn and X buttons (and Find for shader rows).
#include <algorithm>

#include "control/RKMidiKeymap.h"
#include "editor/UiHelpers.h"
#include "graph/BoxParameter.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"
#include "screens/KeymapWidgets.h"

namespace {

// Skips the text when p_font is not loaded, so callers need no check of their own and the rows and
// buttons still draw.
void drawText(const std::string& text, float x, float y) {
    if (p_font.isLoaded()) p_font.drawString(text, x, y);
}

// Separator (for all but the first section), title, Show/Hide button and,
// while expanded, the heading of the binding column.
void drawSectionFrame(float x, float y, float w, const std::string& title, bool collapsed, bool separator) {
    // y is the baseline of the title, so the line lies 27 px above it and the button's top 15 px
    // above. The push and pop keep the separator's colour and line width from leaking into what
    // follows.
    if (separator) {
        ofPushStyle();
        ofSetColor(55, 55, 65, 150);
        ofSetLineWidth(1.0f);
        ofDrawLine(x, y - 27.0f, x + w, y - 27.0f);
        ofPopStyle();
    }
    ofSetColor(255);
    drawText(title, x, y);
    // The last argument is the button's active state, so it is lit while the section is expanded.
    drawKeymapButton(x + w - 78.0f, y - 15.0f, 78.0f, kKeymapRowHeight, collapsed ? "Show" : "Hide", !collapsed);
}

// Takes only valueX from the layout. It passes true, as the shader rows do, whichever section the
// heading is for.
void drawBindingHeading(float x, float y, float w) {
    ofSetColor(150);
    drawText("MIDI binding", keymapRowLayout(x, y, w, true).valueX, y);
}

// Fills first and strokes the same rectangle second, so the outline stays on top. It leaves fill
// mode on for whatever is drawn next, but the colour stays that of the outline, so callers set
// their own before drawing text.
void fillRow(const KeymapRowLayout& r, const ofColor& fill, const ofColor& outline) {
    ofFill();
    ofSetColor(fill);
    ofDrawRectRounded(r.row, 4.0f);
    ofNoFill();
    ofSetColor(outline);
    ofDrawRectRounded(r.row, 4.0f);
    ofFill();
}

// Draws a ring 2 px outside the row, after fillRow so that the row does not cover it. Line width
// and fill mode are put back by hand, since there is no style push here; without that, later
// outlines would be 2 px thick.
void drawFocus(const KeymapRowLayout& r) {
    ofNoFill();
    ofSetColor(226, 174, 64);
    ofSetLineWidth(2.0f);
    ofDrawRectRounded(r.row.x - 2.0f, r.row.y - 2.0f, r.row.width + 4.0f, 28.0f, 5.0f);
    ofSetLineWidth(1.0f);
    ofFill();
}

// A bound row keeps its teal outline and hovering only raises the opacity from 210 to 255. An
// unbound row goes from grey to white instead.
ofColor boundOutline(bool bound, bool hovered) {
    if (bound) return hovered ? ofColor(0, 135, 150, 255) : ofColor(0, 135, 150, 210);
    return hovered ? ofColor(255) : ofColor(100, 110, 120, 150);
}

// withFind must match the flag the layout was computed with, because the Find rectangle is read
// from r. The X button has no lit state.
void drawRowButtons(const KeymapRowLayout& r, bool withFind, bool findActive, bool learnActive) {
    if (withFind) drawKeymapButton(r.findButton.x, r.findButton.y, r.findButton.width, r.findButton.height, "Find",
                                   findActive);
    drawKeymapButton(r.learnButton.x, r.learnButton.y, r.learnButton.width, r.learnButton.height, "Learn",
                     learnActive);
    drawKeymapButton(r.clearButton.x, r.clearButton.y, r.clearButton.width, r.clearButton.height, "X", false);
}

bool hovered(const KeymapRowLayout& r) { return mouseInRect(r.row.x, r.row.y, r.row.width, r.row.height); }

// Rows of a section whose tops lie in [top, top + n * 28) that can show in a
// column from clipTop to clipBottom: the first and one past the last index.
std::pair<int32_t, int32_t> visibleRows(float firstTop, int32_t n, float clipTop, float clipBottom) {
    // Skips rows that end above the column. With firstTop 280 px above clipTop, a 28 px step and a
    // row height of at most 28, the division gives 9 and a fraction, so drawing starts at row 9. A
    // negative result, when the list starts inside the column, becomes 0.
    const int32_t first = std::max(0, int32_t((clipTop - firstTop - kKeymapRowHeight) / kKeymapRowStep));
    // With 500 px from firstTop to clipBottom, 500 / 28 truncates to 17 and the end is 18: row 17
    // starts at 476 and still shows.
    const int32_t last = std::min(n, int32_t((clipBottom - firstTop) / kKeymapRowStep) + 1);
    // Keeps 0 <= first <= last <= n even when the section lies wholly outside the column. Five
    // rows scrolled far above it, with first at 9, give {5, 5}, and a list far below it gives {0,
    // 0}. Callers cast these to size_t, so a negative end would turn into a huge count.
    return {std::min(first, n), std::max(std::min(first, n), last)};
}

}  // namespace

// Draws one row for each index from 0 to kMaxMidiParameterRow inclusive, whether or not the
// selected box has such a parameter, so a binding can be seen without a matching box. The frame
// comes before both early returns, which keeps the title and the Show/Hide button on screen.
void RKMidiKeymap::drawParameterSection(float x, float y, float w) {
    drawSectionFrame(x, y, w, "Parameter index", screen.parametersCollapsed, false);
    if (!canvas) {
        ofSetColor(255);
        drawText("No box group", x, y + 24.0f);
        return;
    }
    if (screen.parametersCollapsed) return;
    drawBindingHeading(x, y, w);

    for (int32_t i = 0; i <= kMaxMidiParameterRow; ++i) {
        const KeymapRowLayout r = keymapRowLayout(x, y + kKeymapRowStep + kKeymapRowStep * float(i), w, false);
        // May be null, so each use below tests it first; the row is then drawn as a plain one.
        const BoxParameter* param = canvas->getSelectedBoxParam(i);
        // An index into bindings, or negative when this parameter has no binding.
        const int32_t b = findParameterBinding(i);
        const bool bound = b >= 0;
        // Marks the current learn target even when learning is off; the Learn button further down
        // also needs learning to be true.
        const bool selected = learnTarget.action == MidiAction::Parameter && learnTarget.parameterIndex == i;
        const bool hover = hovered(r);
        const bool toggle = param && param->kind == int32_t(ParameterKind::Bool);

        const ofColor outline = selected ? ofColor(0, 175, 190) : boundOutline(bound, hover);
        ofColor fill;
        ofColor labelColour(255);
        ofColor textColour = bound ? ofColor(0, 135, 150) : ofColor(150);
        // A Bool parameter shows its value through the fill: near white with dark text for on,
        // grey for off. This comes before the selected and hover fills, so a selected toggle is
        // recognised by its outline alone.
        if (toggle && param->boolValue) {
            fill = ofColor(245, 245, 245, 235);
            labelColour = ofColor(20, 20, 28);
            textColour = ofColor(20, 20, 28);
        } else if (toggle) {
            fill = ofColor(100, 110, 120, hover ? 230 : 220);
            textColour = ofColor(200);
        } else if (selected) {
            fill = ofColor(0, 135, 150, 220);
        } else if (hover) {
            fill = ofColor(40, 48, 56, 230);
        } else {
            fill = ofColor(25, 30, 35, 210);
        }
        fillRow(r, fill, outline);
        if (screen.focusSection == MidiKeymapSection::ParameterRows && screen.focusRow == i) drawFocus(r);

        std::string label = "p" + std::to_string(i);
        // Adds the suffix only to a Float parameter whose movtype is not zero, giving for example
        // "p3 speed".
        if (param && param->kind == int32_t(ParameterKind::Float) && param->movtype != 0) label += " speed";
        ofSetColor(labelColour);
        drawText(label, r.labelX, r.row.y + 17.0f);
        ofSetColor(textColour);
        drawText(fitKeymapText(bound ? triggerLabel(bindings[size_t(b)]) : std::string("Unmapped"), r.valueWidth),
                 r.valueX, r.row.y + 17.0f);
        drawRowButtons(r, false, false,
                       learning && learnTarget.action == MidiAction::Parameter && learnTarget.parameterIndex == i);
    }
}

// Rows follow the order of globalMidiActions(), and focusRow is compared with the position in that
// list, so reordering it moves the focus too. With no canvas or while collapsed, only the frame is
// drawn.
void RKMidiKeymap::drawGlobalSection(float x, float y, float w) {
    drawSectionFrame(x, y, w, "Global functions", screen.globalsCollapsed, true);
    if (!canvas || screen.globalsCollapsed) return;
    drawBindingHeading(x, y, w);

    const std::vector<MidiAction>& actions = globalMidiActions();
    for (size_t i = 0; i < actions.size(); ++i) {
        const MidiAction a = actions[i];
        const KeymapRowLayout r = keymapRowLayout(x, y + kKeymapRowStep + kKeymapRowStep * float(i), w, false);
        const int32_t b = findGlobalBinding(a);
        const bool bound = b >= 0;
        // The action alone identifies a row here, whereas a parameter row also needs its index.
        const bool selected = learnTarget.action == a;
        const bool hover = hovered(r);
        const ofColor fill =
            selected ? ofColor(0, 135, 150, 220) : (hover ? ofColor(40, 48, 56, 230) : ofColor(25, 30, 35, 210));
        fillRow(r, fill, boundOutline(bound, hover));
        if (screen.focusSection == MidiKeymapSection::GlobalRows && screen.focusRow == int32_t(i)) drawFocus(r);
        ofSetColor(255);
        drawText(midiActionLabel(a), r.labelX, r.row.y + 17.0f);
        ofSetColor(bound ? ofColor(0, 135, 150) : ofColor(150));
        drawText(fitKeymapText(bound ? triggerLabel(bindings[size_t(b)]) : std::string("Unmapped"), r.valueWidth),
                 r.valueX, r.row.y + 17.0f);
        drawRowButtons(r, false, false, learning && learnTarget.action == a);
    }
}

void RKMidiKeymap::drawAddShaderSection(float x, float y, float w) {
    // Runs before anything reads the row lists, and also while the section is collapsed.
    syncShaderRows();
    drawSectionFrame(x, y, w, "Add shader box", screen.shaderRowsCollapsed, true);
    if (screen.shaderRowsCollapsed) return;
    drawBindingHeading(x, y, w);

    const MidiKeymapScreen& s = screen;
    // Only the rows that can show in the left column are drawn (a device may
    // have thousands of shader bindings, each with its own row).
    const MidiKeymapLayout L = computeLayout();
    // The first row's top passed here must equal the one used for keymapRowLayout in the loop, or
    // the wrong rows would be left out while scrolling.
    const auto [first, last] = visibleRows(y + kKeymapRowStep, int32_t(s.shaderRowQueries.size()), L.leftColumn.y,
                                           L.leftColumn.getBottom());
    for (size_t i = size_t(first); i < size_t(last); ++i) {
        const std::string& q = s.shaderRowQueries[i];
        const KeymapRowLayout r = keymapRowLayout(x, y + kKeymapRowStep + kKeymapRowStep * float(i), w, true);
        const int32_t b = findShaderBinding(q);
        const bool bound = b >= 0;
        // The searched, path and caret lists may be shorter than shaderRowQueries, so each is
        // checked for size. A row without an entry counts as not searched and without a path.
        const bool searched = i < s.shaderRowSearched.size() && s.shaderRowSearched[i];
        const bool pathKnown = i < s.shaderRowPaths.size() && !s.shaderRowPaths[i].empty();
        const bool edited = s.editRow == int32_t(i);
        const bool hover = hovered(r);

        const ofColor fill =
            edited ? ofColor(0, 135, 150, 220) : (hover ? ofColor(40, 48, 56, 230) : ofColor(25, 30, 35, 210));
        ofColor outline(100, 110, 120, 150);
        // Red wins over bound, and bound over edited: a typed name with no path is flagged even if
        // a trigger is attached to it. An empty row is not flagged.
        if (!q.empty() && !pathKnown) {
            outline = ofColor(230, 70, 70, 220);
        } else if (bound) {
            outline = ofColor(0, 135, 150, 230);
        } else if (edited) {
            outline = ofColor(0, 175, 190);
        }
        fillRow(r, fill, outline);
        if (s.focusSection == MidiKeymapSection::ShaderRows && s.focusRow == int32_t(i)) drawFocus(r);

        const float textY = r.row.y + 17.0f;
        const float caretY = r.row.y + 12.0f;
        if (q.empty()) {
            ofSetColor(150);
            drawText("type shader name", r.labelX, textY);
            // The caret is measured against an empty string, not the placeholder, so it stands at
            // the start of the field.
            if (edited && p_font.isLoaded()) drawTextCaret(p_font, "", 0, r.labelX, caretY, 16.0f);
        } else if (p_font.isLoaded()) {
            // Falls back to the end of the text when the row has no stored caret.
            const int32_t cursor = i < s.shaderRowCarets.size() ? s.shaderRowCarets[i] : int32_t(q.size());
            // Shows only the part of a long name that visibleTextRange picks for the label width.
            // The caret is then counted from the start of that part: with a range of 12 to 30 and
            // a cursor at 20, it goes at offset 8 of the shown text.
            const auto [start, end] = visibleTextRange(p_font, q, cursor, r.labelWidth);
            // The max keeps an end before the start from becoming a huge length once cast to
            // size_t.
            const std::string shown = q.substr(size_t(start), size_t(std::max(0, end - start)));
            ofSetColor(255);
            p_font.drawString(shown, r.labelX, textY);
            if (edited) drawTextCaret(p_font, shown, cursor - start, r.labelX, caretY, 16.0f);
        }

        std::string status;
        // A trigger takes the place of the search status, so a bound row whose path is unknown
        // shows its trigger in teal and only the outline is red.
        if (bound) {
            status = triggerLabel(bindings[size_t(b)]);
            ofSetColor(0, 135, 150);
        } else {
            if (q.empty()) {
                status = "Unmapped";
            } else if (pathKnown) {
                status = "Found";
            } else if (searched) {
                status = "Not found";
            } else {
                status = "Unmapped";
            }
            ofSetColor(!q.empty() && !pathKnown ? ofColor(255, 120, 120) : ofColor(150));
        }
        drawText(fitKeymapText(status, r.valueWidth), r.valueX, textY);
        // Find is lit once a path is known. Learn is matched by query text rather than by row
        // number, so two rows with the same query would both light up.
        drawRowButtons(r, true, pathKnown,
                       learning && learnTarget.action == MidiAction::AddShaderBox && learnTarget.shaderQuery == q);
    }
}

// Lists the bindings chosen by customBindingRows(), two text columns per row: the trigger, then
// the target and action. Unlike the other sections it has no Show/Hide button, and the empty list
// gets a hint instead of rows.
void RKMidiKeymap::drawCustomBindsSection(float x, float y, float w) {
    ofSetColor(0, 175, 190);
    drawText("CUSTOM BINDS", x, y);
    ofSetColor(100, 110, 120);
    const float titleWidth = p_font.isLoaded() ? p_font.stringWidth("CUSTOM BINDS") : 0.0f;
    drawText("made with Target box + Action", x + titleWidth + 10.0f, y);

    // Holds indices into bindings. Below, j is the position in this list and bi the index of the
    // binding; the two must not be mixed up.
    const std::vector<int32_t> rows = customBindingRows();
    if (rows.empty()) {
        drawText("No custom binds yet.", x, y + 28.0f);
        drawText("Pick a Target box and an Action above, then Learn.", x, y + 46.0f);
        return;
    }
    // Only the rows that can show in the column are drawn, so a long list
    // costs what fits on screen.
    const MidiKeymapLayout L = computeLayout();
    const float firstTop = y + 16.0f;
    // The clip starts 32 px below actionY, not at the column's top, because the rows scroll
    // beneath the controls placed above them.
    const auto [first, last] =
        visibleRows(firstTop, int32_t(rows.size()), L.actionY + 32.0f, L.rightColumn.getBottom());
    for (int32_t j = first; j < last; ++j) {
        const int32_t bi = rows[size_t(j)];
        // An index out of range is skipped, and since the row's position comes from j, its place
        // stays blank and the other rows do not shift.
        if (bi < 0 || bi >= int32_t(bindings.size())) continue;
        const MidiBinding& b = bindings[size_t(bi)];
        const KeymapRowLayout r = keymapRowLayout(x, firstTop + kKeymapRowStep * float(j), w, false);
        const bool global = isGlobalMidiAction(b.action);
        bool missing = false;
        // An add-shader binding is missing when it has no path, any other box action when the
        // canvas has no box of that name. Parameter and global bindings name no box to look up,
        // and without a canvas box names are not judged at all.
        if (b.action == MidiAction::AddShaderBox) {
            missing = b.shaderpath.empty();
        } else if (canvas && b.action != MidiAction::Parameter && !global) {
            missing = !canvas->hasBoxNamed(b.box);
        }
        fillRow(r, missing ? ofColor(120, 30, 30, 190) : ofColor(25, 30, 35, 210),
                missing ? ofColor(230, 70, 70, 200) : ofColor(0, 175, 190, 80));
        // Focus goes by list position, while the Learn button at the end of the row compares
        // replaceIndex with the binding's own index.
        if (screen.focusSection == MidiKeymapSection::CustomRows && screen.focusRow == j) drawFocus(r);

        ofSetColor(missing ? ofColor(230, 70, 70) : ofColor(0, 135, 150));
        drawText(fitKeymapText(triggerLabel(b), r.labelWidth), r.labelX, r.row.y + 17.0f);
        // Global actions have no box name to show, and shader bindings show the typed query in its
        // place.
        const std::string target = global ? std::string("Global")
                                          : (b.action == MidiAction::AddShaderBox ? b.shaderquery : b.box);
        std::string value = target + "  /  " + midiActionLabel(b.action);
        if (missing) value += " (missing)";
        ofSetColor(255);
        drawText(fitKeymapText(value, r.valueWidth), r.valueX, r.row.y + 17.0f);
        drawRowButtons(r, false, false, learning && learnTarget.replaceIndex == bi);
    }
}
