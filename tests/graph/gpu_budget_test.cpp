// The process-wide GPU-memory budget: its size chosen from the machine, what
// fits granted and held until given back, what does not refused with a
// sentence; a box whose framebuffer does not fit is left without one instead
// of taking the memory, and asks again only once the budget or the render size
// changed; the transition's output is counted too.
#include <gtest/gtest.h>

#include <optional>

#include "graph/GpuMemoryBudget.h"
#include "graph/GpuMemoryClaim.h"
#include "graph/GpuMemorySize.h"
#include "graph/RKbox.h"
#include "graph/TransitionRenderer.h"
#include "platform/files.h"
#include "platform/gl/gpu_memory.h"
#include "support/gl_context.h"
#include "support/gpu_budget.h"
#include "support/log_capture.h"
#include "support/render_size.h"

namespace {

// Both units are 64-bit so that products such as 32 * GiB keep their value; in a 32-bit int, 8 *
// (1 << 30) would already overflow.
constexpr uint64_t MiB = uint64_t(1) << 20;
constexpr uint64_t GiB = uint64_t(1) << 30;

// ---- The size ----

struct SizeCase {
    const char* name;
    GpuMemoryFacts facts;
    uint64_t expected;
    // A fragment that must occur somewhere in the choice's reason. It shows which rule decided,
    // which the size alone can't: several rows expect 1 GiB by different routes.
    const char* reasonHas;
};

// The 32 GiB of machine memory is there to be ignored. A quarter of it would be 8 GiB, which none
// of the card rows expects, so a choice made from the wrong memory shows up.
GpuMemoryFacts card(uint64_t bytes, const char* source = "GL_NVX_gpu_memory_info") {
    GpuMemoryFacts f;
    f.cardBytes = bytes;
    f.cardSource = source;
    f.physicalBytes = 32 * GiB;
    return f;
}

// With reportedCard equal to physical, a choice that treated the figure as a real card would go
// wrong visibly: 24 GiB by the card rule gives 18 GiB, while the row expects 6 GiB.
GpuMemoryFacts software(uint64_t physical, uint64_t reportedCard = 0) {
    GpuMemoryFacts f;
    f.softwareRenderer = true;
    f.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    f.physicalBytes = physical;
    // Mesa's software renderer reports the machine's memory as its video memory.
    f.cardBytes = reportedCard;
    f.cardSource = "GLX_MESA_query_renderer";
    return f;
}

// Takes the facts by value, so a row can change the setting of a freshly built machine without
// touching another row. The setting is signed because a negative one has to be representable.
GpuMemoryFacts withSetting(GpuMemoryFacts f, int64_t mib) {
    f.settingMiB = mib;
    return f;
}

TEST(GpuMemorySize, FollowsTheMachineAndTheSetting) {
    // The 3 GiB reported as card memory less 1 GiB gives the expected 2 GiB, while a quarter of
    // the 16 GiB machine would be 4 GiB. The two differ, so the row tells them apart.
    GpuMemoryFacts unified = card(3 * GiB, "GLX_MESA_query_renderer");
    unified.unifiedMemory = true;
    unified.physicalBytes = 16 * GiB;
    GpuMemoryFacts nothing;
    const SizeCase cases[] = {
        // A card: the smaller of 1 GiB or a quarter less, never below half.
        {"8 GiB card", card(8 * GiB), 6 * GiB, "GL_NVX_gpu_memory_info"},
        {"4 GiB card", card(4 * GiB, "GL_ATI_meminfo"), 3 * GiB, "GL_ATI_meminfo"},
        {"2 GiB card", card(2 * GiB), 1 * GiB, "leaving 1024 MiB"},
        {"1 GiB card", card(1 * GiB), 512 * MiB, "of the card's 1024 MiB"},
        // The machine's own memory: a quarter of it, whatever the driver calls video memory.
        {"llvmpipe on 24 GiB", software(24 * GiB, 24 * GiB), 6 * GiB, "a quarter of the machine's 24576 MiB"},
        {"llvmpipe on 4 GiB", software(4 * GiB), 1 * GiB, "llvmpipe"},
        {"integrated GPU", unified, 2 * GiB, "it shares"},
        // Nothing known.
        {"nothing reported", nothing, 1 * GiB, "the default"},
        {"software, memory unknown", software(0), 1 * GiB, "the default"},
        // The setting wins when above 0, whatever the machine.
        {"setting under a card", withSetting(card(8 * GiB), 512), 512 * MiB, "gpu_memory_budget_mb"},
        {"setting above the machine", withSetting(software(4 * GiB), 40000), 40000 * MiB, "gpu_memory_budget_mb"},
        {"setting 0 is automatic", withSetting(card(8 * GiB), 0), 6 * GiB, "GL_NVX"},
        {"negative setting is automatic", withSetting(software(24 * GiB), -5), 6 * GiB, "quarter"},
    };
    // Checks each row three ways: the size, the fragment of the reason, and the size as written in
    // the reason. The row's name goes into every failure message because the loop shares its lines
    // between all rows.
    for (const SizeCase& c : cases) {
        const GpuMemoryBudgetChoice choice = chooseGpuMemoryBudget(c.facts);
        EXPECT_EQ(choice.bytes, c.expected) << c.name;
        EXPECT_NE(choice.reason.find(c.reasonHas), std::string::npos) << c.name << ": " << choice.reason;
        // rfind with position 0 can only match at index 0, which makes it a starts-with test. For
        // the 8 GiB card the reason has to begin with "6144 MiB".
        EXPECT_EQ(choice.reason.rfind(std::to_string(c.expected / MiB) + " MiB", 0), 0u)
            << c.name << ": the reason starts with the size: " << choice.reason;
    }
}

TEST(GpuMemorySize, TheRunningMachineIsAskedAndItsSizeApplied) {
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa swrast", "Software Rasterizer"}) {
        EXPECT_TRUE(isSoftwareRendererName(name)) << name;
    }
    // One of these names contains "Mesa", as a software name above does, so that word alone must
    // not decide.
    for (const char* name : {"NVIDIA GeForce RTX 3070/PCIe/SSE2", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", ""}) {
        EXPECT_FALSE(isSoftwareRendererName(name)) << name;
    }

    // The context has to exist before the machine is queried, since the report is expected to
    // carry a renderer name.
    ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
    const GpuMemoryReport report = queryGpuMemoryReport();
    EXPECT_GT(report.physicalBytes, 0u);
    EXPECT_FALSE(report.renderer.empty());
    // Checked in one direction only: a software name must set the flag, but the flag without such
    // a name isn't treated as an error.
    if (isSoftwareRendererName(report.renderer)) {
        EXPECT_TRUE(report.softwareRenderer);
    }

    GpuMemoryBudget& budget = gpuMemoryBudget();
    // The budget is shared by the whole process, so its limit is saved here and put back at the
    // end. Only EXPECT checks lie in between; an ASSERT that failed would leave the test early and
    // skip the restore.
    const uint64_t limit = budget.limit();
    const GpuMemoryBudgetChoice automatic = applyGpuMemoryBudgetForMachine(0);
    // Repeats the choice by hand from the report taken above, with the same setting 0, so applying
    // must amount to querying, choosing and setting the limit.
    EXPECT_EQ(automatic.bytes, chooseGpuMemoryBudget(gpuMemoryFactsFrom(report, 0)).bytes);
    EXPECT_EQ(budget.limit(), automatic.bytes);
    if (report.softwareRenderer) {
        EXPECT_EQ(automatic.bytes, report.physicalBytes / 4);
    }
    EXPECT_EQ(applyGpuMemoryBudgetForMachine(512).bytes, 512 * MiB);
    EXPECT_EQ(budget.limit(), 512 * MiB);
    budget.setLimit(limit);
}

// ---- Counting ----

TEST(GpuMemoryBudget, GrantsWhatFitsRefusesTheRestAndTakesReturnsBack) {
    // A budget of its own rather than the process-wide one: the figures below are exact whatever
    // else holds GPU memory, and no limit needs restoring.
    GpuMemoryBudget budget(100 * MiB);
    std::string why;
    GpuMemoryReservation a = budget.reserve(GpuMemoryUse::Output, 60 * MiB, "output_1 window", &why);
    ASSERT_TRUE(a.granted());
    EXPECT_EQ(budget.used(GpuMemoryUse::Output), 60 * MiB);

    // One MiB too many: 100 less the 60 held leaves 40, and 41 is asked for. A request is refused
    // whole, not granted in part.
    GpuMemoryReservation refused = budget.reserve(GpuMemoryUse::Render, 41 * MiB, "box A's framebuffer", &why);
    EXPECT_FALSE(refused.granted());
    EXPECT_EQ(why, "box A's framebuffer needs 41 MiB of GPU memory; 40 MiB of the 100 MiB budget are left");
    EXPECT_EQ(budget.used(), 60 * MiB) << "a refusal takes nothing";

    GpuMemoryReservation b = budget.reserve(GpuMemoryUse::Render, 40 * MiB, "box B", &why);
    ASSERT_TRUE(b.granted()) << "exactly what is left fits";
    EXPECT_EQ(budget.available(), 0u);
    // With 0 bytes left a request for 0 still fits. The temporary reservation ends with the
    // statement.
    EXPECT_TRUE(budget.reserve(GpuMemoryUse::Render, 0, "nothing").granted());

    // Moving hands the share over; only the last holder gives it back.
    GpuMemoryReservation moved = std::move(a);
    // The moved-from object is read on purpose. It must no longer count as granted, or both
    // holders would return the same 60 MiB.
    EXPECT_FALSE(a.granted());
    EXPECT_EQ(budget.used(), 100 * MiB);
    // Assigning an empty reservation over a held one gives the held share back: 100 less 60 leaves
    // the 40 MiB of box B.
    moved = GpuMemoryReservation();
    EXPECT_EQ(budget.used(), 40 * MiB);
    {
        // Fits because 40 + 50 is below 100. The sentence for a refusal is optional and left out
        // here; the end of the scope returns the share.
        GpuMemoryReservation scoped = budget.reserve(GpuMemoryUse::GuidePhoto, 50 * MiB, "photo");
        EXPECT_EQ(budget.used(GpuMemoryUse::GuidePhoto), 50 * MiB);
    }
    EXPECT_EQ(budget.used(GpuMemoryUse::GuidePhoto), 0u);

    // A lower limit keeps what is held and refuses anything new.
    budget.setLimit(10 * MiB);
    EXPECT_EQ(budget.used(), 40 * MiB);
    // 40 MiB are held against a limit of 10, so nothing is left. Computed as a plain unsigned 10 -
    // 40, the remainder would wrap to a huge number and this single byte would be granted.
    EXPECT_FALSE(budget.reserve(GpuMemoryUse::PaintScratch, 1, "scratch").granted());
    b.release();
    EXPECT_TRUE(budget.reserve(GpuMemoryUse::PaintScratch, 10 * MiB, "scratch").granted());
}

TEST(GpuMemoryBudget, WindowEstimateCountsBothColourBuffersDepthAndSamples) {
    // Twelve bytes per pixel without multisampling, and four times that, 48, with 4 samples. A
    // sample count of 0 therefore counts like one sample and doesn't make the estimate 0.
    EXPECT_EQ(estimateWindowBytes(1920, 1080, 0), uint64_t(1920) * 1080 * 12);
    EXPECT_EQ(estimateWindowBytes(1920, 1080, 4), uint64_t(1920) * 1080 * 48);
    // 16384 * 16384 is 2^28 pixels, and times 12 that is exactly 3 GiB. This is past the range of
    // a signed 32-bit int, so the estimate must be computed in 64 bits.
    EXPECT_EQ(estimateWindowBytes(16384, 16384, 0), uint64_t(3) << 30) << "one largest window passes any default";
    EXPECT_EQ(estimateWindowBytes(0, 1080, 0), 0u);
    // A need is rounded up, so even one byte reads as 1 MiB. Passing false rounds down instead:
    // one byte short of 3 MiB reads as 2.
    EXPECT_EQ(gpuMiBText(1), "1 MiB");
    EXPECT_EQ(gpuMiBText(3 * MiB), "3 MiB");
    EXPECT_EQ(gpuMiBText(3 * MiB - 1, false), "2 MiB") << "what is left is never overstated";
}

TEST(GpuMemoryBudget, ABoxWhoseFramebufferDoesNotFitIsLeftWithoutOne) {
    ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
    morvane::test::ScopedRenderSize size(64, 48);
    GpuMemoryBudget& budget = gpuMemoryBudget();
    const uint64_t limit = budget.limit();
    // Leaves room for exactly one 64x48 framebuffer at 4 bytes per pixel, 12288 bytes. The limit
    // is set relative to used() because other holders in the process may already have shares.
    budget.setLimit(budget.used() + 64 * 48 * 4);

    RKbox first;
    first.setup("", "first");
    EXPECT_TRUE(first.fbo.isAllocated());
    EXPECT_EQ(first.fboMemory.bytes(), uint64_t(64 * 48 * 4));

    EXPECT_EQ(first.nodeStatus().text, "") << "a box that has its framebuffer shows no note";

    morvane::test::LogCapture log;
    // Taken as a baseline, and compared by difference, because the count belongs to the whole
    // process.
    const uint64_t refusedBefore = budget.refusedNow();
    RKbox second;
    second.setup("", "second");
    EXPECT_FALSE(second.fbo.isAllocated());
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKbox"), 1);
    // The node says why it is empty, naming the budget; the budget counts it.
    EXPECT_EQ(second.nodeStatus().text, "Over the " + gpuMiBText(budget.limit()) + " GPU budget");
    EXPECT_EQ(budget.refusedNow(), refusedBefore + 1);
    // Each update gives the box a chance to ask again; the count must follow the boxes left
    // without a picture, not their attempts.
    for (int frame = 0; frame < 5; ++frame) second.update();
    EXPECT_EQ(budget.refusedNow(), refusedBefore + 1) << "refused again, counted once";

    first.clear();
    EXPECT_FALSE(first.fboMemory.granted()) << "clear gives the share back";
    second.setup("", "second");
    EXPECT_TRUE(second.fbo.isAllocated());
    EXPECT_EQ(second.nodeStatus().text, "");
    EXPECT_EQ(budget.refusedNow(), refusedBefore) << "a picture that fits no longer counts";
    second.clear();
    budget.setLimit(limit);
}

TEST(GpuMemoryClaim, ARefusalCountsWhileItStandsHoweverItEnds) {
    const morvane::test::ScopedGpuBudgetLeft left(10 * MiB);
    GpuMemoryBudget& budget = gpuMemoryBudget();
    morvane::test::LogCapture quiet;
    // refusedNow() counts the claims whose refusal still stands, so it can fall again. It differs
    // from refusalCount(), which other tests use to see how often the budget was asked and said
    // no.
    const uint64_t before = budget.refusedNow();
    GpuMemoryClaim released;
    EXPECT_FALSE(released.claim(GpuMemoryUse::Render, 20 * MiB, "a", "test", "none"));
    {
        GpuMemoryClaim destroyed;
        EXPECT_FALSE(destroyed.claim(GpuMemoryUse::Render, 30 * MiB, "b", "test", "none"));
        EXPECT_FALSE(destroyed.claim(GpuMemoryUse::Render, 40 * MiB, "b", "test", "none"));
        // Three requests have been refused by now, but by two claims: the one outside this scope
        // and the one inside it.
        EXPECT_EQ(budget.refusedNow(), before + 2) << "one each, however often refused";
    }
    EXPECT_EQ(budget.refusedNow(), before + 1) << "a claim that goes away stops counting";
    GpuMemoryClaim granted;
    EXPECT_FALSE(granted.claim(GpuMemoryUse::Render, 20 * MiB, "c", "test", "none"));
    EXPECT_TRUE(granted.claim(GpuMemoryUse::Render, 1 * MiB, "c", "test", "none"));
    EXPECT_EQ(budget.refusedNow(), before + 1) << "a grant stops counting";
    // This claim never held a share; releasing it must still withdraw its refusal from the count.
    released.release();
    EXPECT_EQ(budget.refusedNow(), before);
}

TEST(GpuMemoryClaim, AFailedAllocationGivesTheShareBackAndWaitsAsARefusal) {
    const morvane::test::ScopedGpuBudgetLeft left(10 * MiB);
    GpuMemoryBudget& budget = gpuMemoryBudget();
    morvane::test::LogCapture log;
    const uint64_t used = budget.used();
    GpuMemoryClaim claim;
    ASSERT_TRUE(claim.claim(GpuMemoryUse::Render, 4 * MiB, "the copy", "test", "no copy"));
    // The order for callers is to claim first, then allocate, and to report here if the allocation
    // fails. The claim then returns its 4 MiB and remembers the failure, so that later claims wait
    // as they do after a refusal.
    claim.allocationFailed("the copy", "test", "no copy");
    EXPECT_FALSE(claim.granted());
    EXPECT_EQ(budget.used(), used) << "the share went back";
    EXPECT_TRUE(claim.refused());
    EXPECT_TRUE(claim.failedToAllocate());
    EXPECT_EQ(claim.refusal(), "the copy could not be made");
    EXPECT_EQ(log.count(OF_LOG_WARNING, "test", "the copy could not be made: no copy"), 1);

    // Not asked again until the budget changes; then granted without saying
    // it fits (the budget never refused), and a second failure is not logged.
    const uint64_t changes = budget.changeCount();
    // 4 of the 10 MiB would fit, so this false comes from the claim's own memory of the failure.
    // The unchanged change count shows that the budget wasn't touched: a reserve and release in
    // passing would have moved it.
    EXPECT_FALSE(claim.claim(GpuMemoryUse::Render, 4 * MiB, "the copy", "test", "no copy"));
    EXPECT_EQ(budget.used(), used);
    EXPECT_EQ(budget.changeCount(), changes);
    // Leaves the used amount as it was but moves the change count, and that is what makes the
    // claim willing to ask again.
    budget.reserve(GpuMemoryUse::Render, 1, "passing").release();
    EXPECT_TRUE(claim.claim(GpuMemoryUse::Render, 4 * MiB, "the copy", "test", "no copy"));
    EXPECT_FALSE(claim.refused());
    claim.allocationFailed("the copy", "test", "no copy");
    EXPECT_EQ(log.count(OF_LOG_WARNING, "test"), 1);
    EXPECT_EQ(log.count(OF_LOG_NOTICE, "test"), 0);
    // Another size is asked at once.
    EXPECT_TRUE(claim.claim(GpuMemoryUse::Render, 2 * MiB, "the copy", "test", "no copy"));
    EXPECT_EQ(budget.used(), used + 2 * MiB);
    claim.release();
}

// A grant is not the allocation: when the driver cannot make the framebuffer
// the share goes back, and the box tries again as after a refusal.
TEST(GpuMemoryBudget, AFramebufferTheDriverCannotMakeGivesItsShareBackAndIsTriedAgain) {
    ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
    morvane::test::ScopedRenderSize size(64, 48);
    // Roomy enough that the budget isn't what fails: a side of 16385, for example, needs 16385 *
    // 48 * 4 bytes, about 3 MiB. The refusal must come from the driver.
    const morvane::test::ScopedGpuBudgetLeft left(64 * MiB);
    GpuMemoryBudget& budget = gpuMemoryBudget();
    // A side past what the GL takes stands for any allocation the driver
    // fails; the render size setter would refuse it, so it is set directly.
    renderWidth = maxRenderSide() + 1;
    const uint64_t used = budget.used();
    const uint64_t refusedBefore = budget.refusedNow();

    morvane::test::LogCapture log;
    RKbox box;
    box.setup("", "huge");
    EXPECT_FALSE(box.fbo.isAllocated());
    EXPECT_FALSE(box.fboMemory.granted()) << "the share went back";
    EXPECT_EQ(budget.used(), used);
    EXPECT_TRUE(box.fboMemory.failedToAllocate());
    EXPECT_EQ(box.nodeStatus().text, "The GPU could not make its picture");
    // A failed allocation blocks the box like a refusal but is kept out of this count, which
    // stands for what the budget itself turned down.
    EXPECT_EQ(budget.refusedNow(), refusedBefore) << "the budget refused nothing";
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKbox",
                        "box huge's " + std::to_string(renderWidth) +
                            "x48 framebuffer could not be made: the box renders nothing"),
              1);

    // Not tried every frame; tried (and not logged) again once the budget changed.
    const int tries = log.errors("ofTexture");
    for (int frame = 0; frame < 10; ++frame) box.update();
    EXPECT_EQ(log.errors("ofTexture"), tries);
    budget.reserve(GpuMemoryUse::Render, 1, "passing").release();
    box.update();
    EXPECT_EQ(log.errors("ofTexture"), tries + 1);
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKbox"), 1);
    EXPECT_EQ(budget.used(), used);

    // A render size the driver takes: made at the next update.
    setRenderWidth(64);
    box.update();
    ASSERT_TRUE(box.fbo.isAllocated());
    EXPECT_EQ(box.fboMemory.bytes(), uint64_t(64 * 48 * 4));
    EXPECT_EQ(box.nodeStatus().text, "");
    box.clear();
}

TEST(GpuMemoryClaim, ARefusalIsLoggedOnceAndAskedAgainOnlyAfterAChange) {
    const morvane::test::ScopedGpuBudgetLeft left(10 * MiB);
    GpuMemoryBudget& budget = gpuMemoryBudget();
    morvane::test::LogCapture log;
    GpuMemoryClaim claim;
    const uint64_t asked = budget.refusalCount();
    EXPECT_FALSE(claim.claim(GpuMemoryUse::Render, 20 * MiB, "the copy", "test", "no copy"));
    EXPECT_TRUE(claim.refused());
    // The limit is read from the budget because it depends on what else is held; only the 10 MiB
    // left are fixed by this test.
    EXPECT_EQ(claim.refusal(), "the copy needs 20 MiB of GPU memory; 10 MiB of the " +
                                   gpuMiBText(budget.limit()) + " budget are left");
    // An ASSERT, because the next line indexes the first entry and must not run on an empty list.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].message, claim.refusal() + ": no copy");

    // Frame after frame with nothing changed: the budget is not asked, nothing logged.
    for (int frame = 0; frame < 30; ++frame) {
        EXPECT_FALSE(claim.claim(GpuMemoryUse::Render, 20 * MiB, "the copy", "test", "no copy"));
    }
    // One refusal for 31 requests: the first reached the budget, and the 30 repeats were answered
    // by the claim itself.
    EXPECT_EQ(budget.refusalCount(), asked + 1);
    EXPECT_EQ(log.count(OF_LOG_WARNING, "test"), 1);

    // A share given back: asked again, still refused, not logged again.
    budget.reserve(GpuMemoryUse::Render, 1 * MiB, "passing").release();
    EXPECT_FALSE(claim.claim(GpuMemoryUse::Render, 20 * MiB, "the copy", "test", "no copy"));
    // The passing share reopened the question, so the budget was asked a second time. Asking and
    // logging are separate: the first goes up, the warning stays at one.
    EXPECT_EQ(budget.refusalCount(), asked + 2);
    EXPECT_EQ(log.count(OF_LOG_WARNING, "test"), 1);

    // Another need is asked at once; the grant is told.
    EXPECT_TRUE(claim.claim(GpuMemoryUse::Render, 8 * MiB, "the copy", "test", "no copy"));
    EXPECT_EQ(budget.available(), 2 * MiB);
    EXPECT_EQ(log.count(OF_LOG_NOTICE, "test"), 1);
    // A second reservation of 8 MiB couldn't be granted with 2 left, so the true here means the
    // held share was recognised as enough.
    EXPECT_TRUE(claim.claim(GpuMemoryUse::Render, 8 * MiB, "the copy", "test", "no copy")) << "held: no new share";
    EXPECT_EQ(budget.available(), 2 * MiB);
    // A larger need replaces the share rather than adding to it.
    EXPECT_TRUE(claim.claim(GpuMemoryUse::Render, 10 * MiB, "the copy", "test", "no copy"));
    EXPECT_EQ(budget.available(), 0u);
    claim.release();
    EXPECT_EQ(budget.available(), 10 * MiB);
}

TEST(GpuMemoryBudget, ARefusedBoxTriesAgainWhenTheBudgetOrTheRenderSizeChangesNotEveryFrame) {
    ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
    morvane::test::ScopedRenderSize size(64, 48);
    // 12288 and 3072 bytes. The first box takes the large part, which leaves the second short at
    // 64x48 but with an exact fit at 32x24.
    const uint64_t big = 64 * 48 * 4, small = 32 * 24 * 4;
    const morvane::test::ScopedGpuBudgetLeft left(big + small);
    GpuMemoryBudget& budget = gpuMemoryBudget();

    RKbox first;
    first.setup("", "first");
    ASSERT_TRUE(first.fbo.isAllocated());
    morvane::test::LogCapture log;
    RKbox second;
    second.setup("", "second");
    ASSERT_FALSE(second.fbo.isAllocated());
    // Read after setup, so the refusal made there is already included and the updates must add
    // none.
    const uint64_t asked = budget.refusalCount();
    for (int frame = 0; frame < 30; ++frame) second.update();
    EXPECT_FALSE(second.fbo.isAllocated());
    EXPECT_EQ(budget.refusalCount(), asked) << "the budget is not asked every frame";
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKbox"), 1) << "one line for the refusal";

    // A smaller render size fits what is left.
    setRenderWidth(32);
    setRenderHeight(24);
    // Only the second box is updated. The first keeps its 64x48 framebuffer and its 12288 bytes,
    // so the 3072 left are what the second gets.
    second.update();
    EXPECT_TRUE(second.fbo.isAllocated());
    EXPECT_EQ(second.fbo.getWidth(), 32.0f);
    EXPECT_EQ(log.count(OF_LOG_NOTICE, "RKbox"), 1) << "the box says it fits now";

    // Nothing is left; a share given back (a box deleted) lets the third one in.
    RKbox third;
    third.setup("", "third");
    ASSERT_FALSE(third.fbo.isAllocated());
    for (int frame = 0; frame < 10; ++frame) third.update();
    EXPECT_FALSE(third.fbo.isAllocated());
    first.clear();
    third.update();
    EXPECT_TRUE(third.fbo.isAllocated());
    // One warning each for the second and third box; the third's ten waiting frames added none.
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKbox"), 2);
    second.clear();
    third.clear();
}

TEST(GpuMemoryBudget, TheTransitionOutputIsCountedAndARefusedOneIsNotAskedForEveryFrame) {
    ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
    ofSetDataPathRoot(std::string(MORVANE_SOURCE_DIR) + "/data");
    morvane::test::ScopedRenderSize size(64, 48);
    const uint64_t output = 64 * 48 * 4;
    const morvane::test::ScopedGpuBudgetLeft left(output);
    GpuMemoryBudget& budget = gpuMemoryBudget();
    morvane::test::LogCapture log;
    {
        // An optional lets this renderer be destroyed in the middle of the scope while the refused
        // one lives on.
        std::optional<TransitionRenderer> held;
        held.emplace();
        held->setupPlaceholder();
        ASSERT_TRUE(held->isAllocated());
        EXPECT_EQ(budget.available(), 0u) << "the output takes its share";

        TransitionRenderer refused;
        refused.setupPlaceholder();
        EXPECT_FALSE(refused.isAllocated());
        refused.setProgress(0.0f);
        // Setup has already been refused once; the baseline after it shows that ten rendered
        // frames don't ask again.
        const uint64_t asked = budget.refusalCount();
        for (int frame = 0; frame < 10; ++frame) refused.render();
        EXPECT_EQ(budget.refusalCount(), asked);
        EXPECT_EQ(log.count(OF_LOG_WARNING, "TransitionSR"), 1);
        // Whoever held the memory goes: the next frame takes it.
        held.reset();
        refused.setProgress(0.0f);
        // Rendering itself makes the missing output, without another setup, once the destroyed
        // renderer's share has changed the budget.
        refused.render();
        EXPECT_TRUE(refused.isAllocated());
    }
    // Checked after the scope so that both renderers are gone; the full 12288 bytes must be free
    // again.
    EXPECT_EQ(budget.available(), output) << "a destroyed renderer gives its share back";
    ofSetDataPathRoot("");
}

}  // namespace
