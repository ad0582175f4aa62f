#pragma once
// The SYSTEM status rows, the census of framebuffers and sources, and the
// sections of the DEBUG ADVANCED panel built from them. Everything here is
// plain data and text; the application fills it from live state each time it
// is asked (ofAppDiagnostics.cpp) and draws it (ofAppDebugPanel.cpp).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rectangle.h"

struct BoxProfile;

// One row of the readouts.
struct StatusRow {
    // Heading of the section this row opens; empty when it continues the one above.
    std::string section;
    std::string label;
    // May be empty: the row is then its bare label.
    std::string value;
    // A sub-row of the row above.
    bool indent = false;
    // Drawn in red; set by the panel's rows of capture sources that are not
    // running and by the GPU budget row while pictures are refused.
    bool alert = false;
};

// An open capture source or receiver box.
struct DebugSourceRow {
    std::string kind;  // "CAM", "KINECT" or "NDI"
    std::string name;
    std::string status;  // may be empty
    // Boxes sharing the source; -1 when not counted.
    int32_t users = -1;
    bool running = false;
};

// The census of the root graph.
struct DebugReport {
    int32_t renderWidth = 0;
    int32_t renderHeight = 0;
    int32_t boxCount = 0;
    // Root boxes whose output framebuffer is allocated.
    int32_t fboCount = 0;
    // estimateTargetBytes of the render size and fboCount.
    int64_t estimatedBytes = 0;
    // The GPU-memory budget's size and what of it is held; a size of 0 shows
    // no budget.
    uint64_t gpuBudgetBytes = 0;
    uint64_t gpuBudgetUsedBytes = 0;
    // Pictures the budget refuses now (GpuMemoryBudget::refusedNow).
    uint64_t gpuRefusedPictures = 0;
    std::vector<DebugSourceRow> sources;
    float transitionProgress = 1.0f;
    float transitionDuration = 0.0f;  // ms
    int32_t transitionType = 0;       // 0 mix, 1 warp, 2 dither
};

// Headings of the sections the status rows open, in their order.
inline constexpr const char* kSlowestBoxesSection = "SLOWEST BOXES (CPU ms)";
inline constexpr const char* kSourcesMemorySection = "SOURCES & MEMORY";

void addStatusRow(std::vector<StatusRow>& rows, const std::string& section, const std::string& label,
                  const std::string& value, bool indent = false);

// The text form of the rows, one line each: the bare label when the value is
// empty, else (two blanks when indented) label, " : ", value.
std::vector<std::string> statusRowLines(const std::vector<StatusRow>& rows);

// The transition row's value: "MIX  833 ms  RUNNING 0.42" or "... settled".
std::string transitionStatusText(int32_t type, float durationMs, float progress);

// The five slowest boxes, largest average first, of the timings whose name is
// one of `liveNames` (timings left from deleted or renamed boxes are dropped);
// "none measured" when none is left.
void appendSlowestBoxRows(std::vector<StatusRow>& rows, const std::vector<BoxProfile>& timings,
                          const std::vector<std::string>& liveNames);

// The SOURCES & MEMORY rows of the DEBUG ADVANCED panel. Under the FBOs row, a
// "GPU budget" row ("6.0 GB, 5.9 GB left, none refused"; "..., 2 pictures
// refused" in red) when the report has a budget.
void appendSourcesMemoryRows(std::vector<StatusRow>& rows, const DebugReport& report);

// ---- DEBUG ADVANCED panel layout ----

struct DebugSection {
    std::string title;
    std::vector<StatusRow> rows;
    // x of the value column from the column's left edge.
    float valueColumn = 150.0f;
};

struct DebugPanelMetrics {
    float rowHeight = 18.0f;
    float headingHeight = 22.0f;
    float sectionGap = 14.0f;
    float topMargin = 16.0f;
    float titleBand = 30.0f;
    float dividerInset = 16.0f;
};

// Rows grouped into sections: a row with a section heading, and the first row,
// start a new one.
std::vector<DebugSection> groupDebugSections(const std::vector<StatusRow>& rows);

// Height of the sections first .. end - 1 (the index stops at the list's end).
float sourcesListHeight(const std::vector<DebugSection>& sections, const DebugPanelMetrics& metrics, int32_t first,
                        int32_t end);

// Where the panel and its two columns go in a window of this size.
struct DebugPanelGeometry {
    int32_t split = 1;  // sections 0 .. split - 1 form the left column
    float leftValueColumn = 150.0f;
    float rightValueColumn = 150.0f;
    float x = 20.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float leftX = 38.0f;
    float leftWidth = 0.0f;
    float rightX = 0.0f;
    float rightWidth = 0.0f;
};
DebugPanelGeometry layoutDebugPanel(const std::vector<DebugSection>& sections, const DebugPanelMetrics& metrics,
                                    float windowWidth, float windowHeight);

// The SYSTEM readout's lines are drawn 20 px apart upwards from a lowest
// baseline. The block of `lines` lines `blockWidth` wide (ascent 16, descent 6)
// with its lowest baseline at `baseline`.
ofRectangle statusReadoutBlock(float x, float baseline, size_t lines, float blockWidth);
// Where the readout goes (x, lowest baseline): the window's lower-left corner,
// unless that covers `avoid` (an open editor panel); then to its right or above
// it, whichever first fits the window below the tab bar. When neither does,
// the lower-left corner.
glm::vec2 placeStatusReadout(size_t lines, float blockWidth, float windowWidth, float windowHeight,
                             const ofRectangle& avoid);
