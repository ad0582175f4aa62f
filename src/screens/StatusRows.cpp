/*
 * Turns measurements into text rows, groups the rows into titled sections and works out where the
 * panel and the readout go in the window. The append functions add rows through addStatusRow, and
 * an empty section string marks a row that continues the section above. groupDebugSections cuts
 * the list at the headings, and layoutDebugPanel measures the resulting sections and splits them
 * into two columns. The readout block is placed separately from a line count and a width. No state
 * is kept between calls, so row order is the only link from one step to the next.
 */
#include "screens/StatusRows.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "graph/RKboxgroup.h"
#include "platform/utils.h"
#include "screens/DebugReadouts.h"

namespace {

constexpr size_t kSlowestBoxRows = 5;
constexpr float kSlowestValueColumn = 215.0f;
constexpr float kValueColumn = 150.0f;

}  // namespace

// The alert flag keeps its default of false; callers that need it set it on rows.back() straight
// after the call.
void addStatusRow(std::vector<StatusRow>& rows, const std::string& section, const std::string& label,
                  const std::string& value, bool indent) {
    StatusRow row;
    row.section = section;
    row.label = label;
    row.value = value;
    row.indent = indent;
    rows.push_back(std::move(row));
}

// Section headings and the alert flag do not reach the text form.
std::vector<std::string> statusRowLines(const std::vector<StatusRow>& rows) {
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (const StatusRow& row : rows) {
        if (row.value.empty()) {
            lines.push_back(row.label);
        } else {
            lines.push_back((row.indent ? "  " : "") + row.label + " : " + row.value);
        }
    }
    return lines;
}

std::string transitionStatusText(int32_t type, float durationMs, float progress) {
    static constexpr const char* kNames[] = {"MIX", "WARP", "DITHER"};
    // A type outside 0..2 falls back to MIX, so the table is never indexed past its ends.
    const std::string name = type >= 0 && type <= 2 ? kNames[type] : "MIX";
    std::string text = name + "  " + ofToString(durationMs, 0) + " ms  ";
    if (progress < 1.0f) {
        text += "RUNNING " + ofToString(progress, 2);
    } else {
        text += "settled";
    }
    return text;
}

void appendSlowestBoxRows(std::vector<StatusRow>& rows, const std::vector<BoxProfile>& timings,
                          const std::vector<std::string>& liveNames) {
    // Names go into a set so that each timing needs one lookup instead of a walk through all live
    // boxes.
    const std::unordered_set<std::string> live(liveNames.begin(), liveNames.end());
    std::vector<BoxProfile> kept;
    for (const BoxProfile& timing : timings) {
        if (live.count(timing.name) != 0) kept.push_back(timing);
    }
    // The sort is not stable, so boxes with equal averages may come out in either order.
    std::sort(kept.begin(), kept.end(),
              [](const BoxProfile& a, const BoxProfile& b) { return a.averageMs > b.averageMs; });
    if (kept.empty()) {
        addStatusRow(rows, kSlowestBoxesSection, "none measured", "");
        return;
    }
    for (size_t i = 0; i < kept.size() && i < kSlowestBoxRows; ++i) {
        // Only the first row carries the heading. Repeating it on the others would make
        // groupDebugSections open a new section for each box.
        addStatusRow(rows, i == 0 ? kSlowestBoxesSection : "", kept[i].name,
                     ofToString(kept[i].averageMs, 2) + "   peak " + ofToString(kept[i].peakMs, 2));
    }
}

void appendSourcesMemoryRows(std::vector<StatusRow>& rows, const DebugReport& report) {
    // A negative estimate is raised to 0 before the cast, since as an unsigned number it would
    // become enormous.
    addStatusRow(rows, kSourcesMemorySection, "FBOs",
                 std::to_string(report.fboCount) + " allocated,  ~" +
                     formatByteSize(uint64_t(std::max<int64_t>(report.estimatedBytes, 0))) + " VRAM");
    // The budget takes a row of its own: beside the estimate it would run past
    // the panel's value column.
    if (report.gpuBudgetBytes > 0) {
        // The used amount is capped at the budget because the subtraction below is unsigned: with
        // 7 GB held of a 6 GB budget the row shows 0 left instead of a wrapped value.
        const uint64_t used = std::min(report.gpuBudgetUsedBytes, report.gpuBudgetBytes);
        const uint64_t refused = report.gpuRefusedPictures;
        const std::string refusedText = refused == 0   ? std::string("none refused")
                                        : refused == 1 ? std::string("1 picture refused")
                                                       : std::to_string(refused) + " pictures refused";
        addStatusRow(rows, "", "GPU budget",
                     formatByteSize(report.gpuBudgetBytes) + ", " + formatByteSize(report.gpuBudgetBytes - used) +
                         " left, " + refusedText);
        rows.back().alert = refused > 0;
    }
    if (report.sources.empty()) {
        addStatusRow(rows, "", "sources", "none open");
        return;
    }
    for (const DebugSourceRow& source : report.sources) {
        std::string value = source.name;
        // A count of 0 is still printed; only a negative one, meaning not counted, leaves the text
        // out.
        if (source.users >= 0) value += "   shared by " + std::to_string(source.users);
        if (!source.status.empty()) value += "   " + source.status;
        addStatusRow(rows, "", source.kind, value);
        rows.back().alert = !source.running;
    }
}

std::vector<DebugSection> groupDebugSections(const std::vector<StatusRow>& rows) {
    std::vector<DebugSection> sections;
    for (const StatusRow& row : rows) {
        // The first row opens a section even without a heading, so that sections.back() below has
        // an element to refer to.
        if (sections.empty() || !row.section.empty()) {
            DebugSection section;
            section.title = row.section;
            section.valueColumn = row.section == kSlowestBoxesSection ? kSlowestValueColumn : kValueColumn;
            sections.push_back(std::move(section));
        }
        sections.back().rows.push_back(row);
    }
    return sections;
}

// The height includes the gap after the last section, which layoutDebugPanel takes off again. A
// negative first index is raised to 0.
float sourcesListHeight(const std::vector<DebugSection>& sections, const DebugPanelMetrics& metrics, int32_t first,
                        int32_t end) {
    if (first >= end) return 0.0f;
    float height = 0.0f;
    const int32_t last = std::min<int32_t>(end, int32_t(sections.size()));
    for (int32_t i = std::max(first, 0); i < last; ++i) {
        height += float(sections[size_t(i)].rows.size()) * metrics.rowHeight + metrics.headingHeight +
                  metrics.sectionGap;
    }
    return height;
}

DebugPanelGeometry layoutDebugPanel(const std::vector<DebugSection>& sections, const DebugPanelMetrics& metrics,
                                    float windowWidth, float windowHeight) {
    DebugPanelGeometry g;
    std::vector<float> heights;
    heights.reserve(sections.size());
    for (const DebugSection& s : sections) {
        // This is the same sum sourcesListHeight uses for one section; the two must change
        // together, or the split would be chosen from other heights than those laid out.
        heights.push_back(float(s.rows.size()) * metrics.rowHeight + metrics.headingHeight + metrics.sectionGap);
    }
    const int32_t count = int32_t(sections.size());
    g.split = splitSectionsInTwoColumns(heights);
    for (int32_t i = 0; i < count; ++i) {
        // Each column takes the widest value column among its sections, so the values in it line
        // up.
        float& column = i < g.split ? g.leftValueColumn : g.rightValueColumn;
        column = std::max(column, sections[size_t(i)].valueColumn);
    }
    const float leftHeight = sourcesListHeight(sections, metrics, 0, g.split);
    const float rightHeight = sourcesListHeight(sections, metrics, g.split, count);
    // The taller column decides. With the default metrics, sections of 5 and 3 rows on the left
    // give 126 + 90 = 216, and 4 rows on the right give 108, so the height is 216 + 62 - 14 = 264.
    g.height = std::max(leftHeight, rightHeight) + 62.0f - metrics.sectionGap;
    // The panel ends 20 px above the window's bottom: 264 px in a window 1080 high starts at 796.
    // A panel too tall for that is held at 12 and runs on downwards.
    g.top = std::max(windowHeight - g.height - 20.0f, 12.0f);
    // The column widths do not shrink with the window; only the panel's own width is limited to
    // it.
    g.leftWidth = g.leftValueColumn + 400.0f;
    g.rightWidth = g.rightValueColumn + 250.0f;
    // A window narrower than 40 px gets an empty panel, never a negative one.
    g.width = std::max(0.0f, std::min(windowWidth - 40.0f, g.leftWidth + 36.0f + 34.0f + g.rightWidth));
    g.leftX = 38.0f;
    g.rightX = 38.0f + g.leftWidth + 34.0f;
    return g;
}

ofRectangle statusReadoutBlock(float x, float baseline, size_t lines, float blockWidth) {
    // Zero lines are treated as one, which also keeps the unsigned subtraction from wrapping.
    // Three lines span 40 px, so the block starts 56 px above the baseline and is 62 px high.
    const float span = 20.0f * float(lines > 0 ? lines - 1 : 0);
    return ofRectangle(x, baseline - span - 16.0f, blockWidth, span + 22.0f);
}

glm::vec2 placeStatusReadout(size_t lines, float blockWidth, float windowWidth, float windowHeight,
                             const ofRectangle& avoid) {
    constexpr float kMargin = 30.0f;
    constexpr float kTabBarBottom = 44.0f;
    const glm::vec2 corner(kMargin, windowHeight - 20.0f);
    // With nothing to avoid, the corner is taken without testing whether the block fits. The
    // negated comparison sends a NaN area the same way.
    if (!(avoid.getArea() > 0.0f)) return corner;
    const glm::vec2 candidates[] = {
        corner,
        {avoid.getRight() + 20.0f, windowHeight - 20.0f},
        {kMargin, avoid.getTop() - 10.0f},
    };
    // The order of the candidates is their priority, and the first that fits without touching the
    // avoided rectangle wins.
    for (const glm::vec2& at : candidates) {
        const ofRectangle block = statusReadoutBlock(at.x, at.y, lines, blockWidth);
        const bool fits = block.getLeft() >= 0.0f && block.getRight() <= windowWidth && block.getTop() >= kTabBarBottom &&
                          block.getBottom() <= windowHeight;
        if (fits && !block.intersects(avoid)) return at;
    }
    return corner;
}
