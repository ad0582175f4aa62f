// The process-wide GPU-memory budget: what fits is granted and held until
// given back, what does not is refused with a sentence, and a box whose
// framebuffer does not fit is left without one instead of taking the memory.
#include <gtest/gtest.h>

#include <optional>

#include "graph/GpuMemoryBudget.h"
#include "graph/RKbox.h"
#include "support/gl_context.h"
#include "support/log_capture.h"
#include "support/render_size.h"

namespace {

constexpr uint64_t MiB = uint64_t(1) << 20;

TEST(GpuMemoryBudget, GrantsWhatFitsRefusesTheRestAndTakesReturnsBack) {
    GpuMemoryBudget budget(100 * MiB);
    std::string why;
    GpuMemoryReservation a = budget.reserve(GpuMemoryUse::Output, 60 * MiB, "output_1 window", &why);
    ASSERT_TRUE(a.granted());
    EXPECT_EQ(budget.used(GpuMemoryUse::Output), 60 * MiB);

    GpuMemoryReservation refused = budget.reserve(GpuMemoryUse::Render, 41 * MiB, "box A's framebuffer", &why);
    EXPECT_FALSE(refused.granted());
    EXPECT_EQ(why, "box A's framebuffer needs 41 MiB of GPU memory; 40 MiB of the 100 MiB budget are left");
    EXPECT_EQ(budget.used(), 60 * MiB) << "a refusal takes nothing";

    GpuMemoryReservation b = budget.reserve(GpuMemoryUse::Render, 40 * MiB, "box B", &why);
    ASSERT_TRUE(b.granted()) << "exactly what is left fits";
    EXPECT_EQ(budget.available(), 0u);
    EXPECT_TRUE(budget.reserve(GpuMemoryUse::Render, 0, "nothing").granted());

    // Moving hands the share over; only the last holder gives it back.
    GpuMemoryReservation moved = std::move(a);
    EXPECT_FALSE(a.granted());
    EXPECT_EQ(budget.used(), 100 * MiB);
    moved = GpuMemoryReservation();
    EXPECT_EQ(budget.used(), 40 * MiB);
    {
        GpuMemoryReservation scoped = budget.reserve(GpuMemoryUse::GuidePhoto, 50 * MiB, "photo");
        EXPECT_EQ(budget.used(GpuMemoryUse::GuidePhoto), 50 * MiB);
    }
    EXPECT_EQ(budget.used(GpuMemoryUse::GuidePhoto), 0u);

    // A lower limit keeps what is held and refuses anything new.
    budget.setLimit(10 * MiB);
    EXPECT_EQ(budget.used(), 40 * MiB);
    EXPECT_FALSE(budget.reserve(GpuMemoryUse::PaintScratch, 1, "scratch").granted());
    b.release();
    EXPECT_TRUE(budget.reserve(GpuMemoryUse::PaintScratch, 10 * MiB, "scratch").granted());
}

TEST(GpuMemoryBudget, WindowEstimateCountsBothColourBuffersDepthAndSamples) {
    EXPECT_EQ(estimateWindowBytes(1920, 1080, 0), uint64_t(1920) * 1080 * 12);
    EXPECT_EQ(estimateWindowBytes(1920, 1080, 4), uint64_t(1920) * 1080 * 48);
    EXPECT_EQ(estimateWindowBytes(16384, 16384, 0), uint64_t(3) << 30) << "one largest window passes any default";
    EXPECT_EQ(estimateWindowBytes(0, 1080, 0), 0u);
    EXPECT_EQ(gpuMiBText(1), "1 MiB");
    EXPECT_EQ(gpuMiBText(3 * MiB), "3 MiB");
    EXPECT_EQ(gpuMiBText(3 * MiB - 1, false), "2 MiB") << "what is left is never overstated";
}

TEST(GpuMemoryBudget, ABoxWhoseFramebufferDoesNotFitIsLeftWithoutOne) {
    ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
    morvane::test::ScopedRenderSize size(64, 48);
    GpuMemoryBudget& budget = gpuMemoryBudget();
    const uint64_t limit = budget.limit();
    budget.setLimit(budget.used() + 64 * 48 * 4);

    RKbox first;
    first.setup("", "first");
    EXPECT_TRUE(first.fbo.isAllocated());
    EXPECT_EQ(first.fboMemory.bytes(), uint64_t(64 * 48 * 4));

    morvane::test::LogCapture log;
    RKbox second;
    second.setup("", "second");
    EXPECT_FALSE(second.fbo.isAllocated());
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKbox"), 1);

    first.clear();
    EXPECT_FALSE(first.fboMemory.granted()) << "clear gives the share back";
    second.setup("", "second");
    EXPECT_TRUE(second.fbo.isAllocated());
    second.clear();
    budget.setLimit(limit);
}

}  // namespace
