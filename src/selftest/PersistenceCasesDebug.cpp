// The debug readout: the memory estimate and byte formatting, the status rows
// shared by the profile lines and the DEBUG ADVANCED panel, the panel's column
// split and the memory report of the graph.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/ofApp.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "screens/DebugReadouts.h"
#include "screens/StatusRows.h"
#include "selftest/PersistenceRun.h"

namespace {

// Words both readouts must carry; losing one means the shared builder lost a row.
constexpr const char* kReadoutTerms[] = {"GPU",   "render size", "compo", "boxes",      "active render",
                                         "active sequence", "transition", "update", "draw", "fps",
                                         "parameters", "main graph", "media passes"};

// Exercises two pure functions with exact comparisons, so it needs no graph and no graphics state.
// Every failure goes through the reporter and the checks carry on after it.
void checkEstimates(const CaseReporter& fail) {
    // 1920 * 1080 is 2073600 pixels, and four bytes per pixel make 8294400.
    if (estimateTargetBytes(1920, 1080, 1) != 8294400) fail("one 1920x1080 RGBA8 target is not w*h*4");
    if (estimateTargetBytes(1920, 1080, 1) * 10 != estimateTargetBytes(1920, 1080, 10)) {
        fail("the estimate does not scale with the count");
    }
    // One dimension is zero in each row while the count stays at 4, so a nonzero result means that
    // dimension was left out of the product.
    const int32_t zeroSizes[][2] = {{0, 1080}, {1920, 0}};
    for (const auto& size : zeroSizes) {
        if (estimateTargetBytes(size[0], size[1], 4) != 0) fail("a zero dimension did not give zero bytes");
    }
    if (estimateTargetBytes(1920, 1080, 0) != 0) fail("a zero count did not give zero bytes");

    // The unit changes at powers of 1024, not 1000. Below 1024 the number is whole, and from there
    // on it carries one decimal, so 1024 reads "1.0 KB" and 1048576 reads "1.0 MB".
    std::string text = formatByteSize(512);
    if (text != "512 B") fail("small sizes are not printed in bytes: " + text);
    text = formatByteSize(1024);
    if (text != "1.0 KB") fail("1024 did not become 1.0 KB: " + text);
    text = formatByteSize(1048576);
    if (text != "1.0 MB") fail("a mebibyte did not become 1.0 MB: " + text);
    if (formatByteSize(1073741824ull) != "1.0 GB") fail("a gibibyte did not become 1.0 GB");
}

// Reads the app as it stands, without building a graph first. The text lines are searched for
// terms, while the structured rows are checked for sections and labels.
void checkRows(ofApp& app, const CaseReporter& fail) {
    const std::vector<std::string> lines = app.drawProfileLines();
    if (lines.size() < 12) fail(msg("only ", lines.size(), " debug lines - the shared builder lost fields"));

    const std::vector<StatusRow> rows = app.buildStatusRows();
    // A row opens a section when its section text is not empty, and at least four such rows are
    // required.
    const auto sections =
        std::count_if(rows.begin(), rows.end(), [](const StatusRow& row) { return !row.section.empty(); });
    if (sections <= 3) {
        fail(msg("only ", sections, " sections - the panel falls back to one flat list, which is what it was fixed for"));
    }
    // A row with both label and value empty is accepted, so heading rows pass. Only a value that
    // nothing names is rejected.
    for (const StatusRow& row : rows) {
        if (row.label.empty() && !row.value.empty()) fail("a debug row has a value with no label: '" + row.value + "'");
    }

    // The match is a case-sensitive substring search over the text lines, so renaming a label
    // there means updating the term list too.
    for (const char* term : kReadoutTerms) {
        const bool found = std::any_of(lines.begin(), lines.end(), [term](const std::string& line) {
            return line.find(term) != std::string::npos;
        });
        if (!found) fail(std::string("the debug readout no longer reports '") + term + "' - both views lost it at once");
    }
}

// The split is the index of the first section in the right column, so sections before it go left
// and their order is kept.
void checkColumnSplit(const CaseReporter& fail) {
    int32_t split = splitSectionsInTwoColumns({100, 100, 100, 100});
    if (split != 2) fail(msg("four equal sections did not split in half, got ", split));

    // The heights add up to 666. Split 3 gives 324 against 342, a gap of 18. Split 2 gives 216
    // against 450 and split 4 gives 468 against 198, so no neighbouring split stays within the 60
    // allowed below.
    const std::vector<float> uneven{108, 108, 108, 144, 126, 72};
    split = splitSectionsInTwoColumns(uneven);
    float left = 0.0f, right = 0.0f;
    for (size_t i = 0; i < uneven.size(); ++i) (int32_t(i) < split ? left : right) += uneven[i];
    const float sum = left + right;
    if (std::fabs(left - right) > 60.0f) {
        fail(msg("the columns came out ", left, " vs ", right,
                 " - unbalanced enough that the panel is as tall as one column would have been"));
    }
    const float larger = std::max(left, right);
    if (larger > 0.62f * sum) {
        fail(msg("the tallest column is ", larger, " of ", sum,
                 " - two columns bought almost nothing, so the panel will still overflow"));
    }

    // One section or none still reports 1, so callers never see a split of 0 in these cases. The
    // lopsided pair pins down only that the left column is not empty.
    if (splitSectionsInTwoColumns({50}) != 1) fail("a single section did not report split 1");
    if (splitSectionsInTwoColumns({}) != 1) fail("an empty list did not report split 1");
    if (splitSectionsInTwoColumns({10, 500}) == 0) fail("a lopsided pair produced an empty left column");
}

// Clears the canvas on entry and again at the end, so whatever graph was loaded before is gone
// afterwards.
void checkMemoryReport(PersistenceRun& run, const CaseReporter& fail) {
    run.canvas.clear();
    DebugReport report = run.app.buildDebugReport();
    if (report.boxCount != 0) fail(msg("an empty graph reported ", report.boxCount, " boxes"));
    if (report.estimatedBytes != 0) fail("an empty graph reported VRAM in use");

    run.canvas.addBox(kTransformShader, 100, 100);
    run.canvas.addBox(kTransformShader, 200, 100);
    report = run.app.buildDebugReport();
    if (report.boxCount != 2) fail(msg("two boxes reported as ", report.boxCount));
    if (report.fboCount != 2) {
        fail(msg("two allocated FBOs reported as ", report.fboCount,
                 " - the count walks allocated targets, not boxes, so a mismatch means one never allocated"));
    }
    if (report.renderWidth != renderWidth || report.renderHeight != renderHeight) {
        fail("the report's render size does not match rk_constants");
    }
    // The estimate is recomputed from the report's own size and count, so this holds for any
    // render size. With two targets it is width * height * 4 * 2.
    if (estimateTargetBytes(report.renderWidth, report.renderHeight, report.fboCount) != report.estimatedBytes) {
        fail("the reported VRAM is not the estimate of its own counts");
    }
    run.canvas.clear();
}

}  // namespace

// All four checks share one reporter and so one result field. The memory check comes last because
// it empties the canvas, while the row check reads the app in the state it was handed over.
void runDebugReportCase(PersistenceRun& run) {
    const CaseReporter fail(run, Field::debugReport, "debugreport");
    checkEstimates(fail);
    checkRows(run.app, fail);
    checkColumnSplit(fail);
    checkMemoryReport(run, fail);
}
