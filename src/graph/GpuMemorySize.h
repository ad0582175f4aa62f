#pragma once
// How large the process's GPU-memory budget (GpuMemoryBudget.h) is on this
// machine. A fixed size is wrong everywhere: too small for a card with many
// gigabytes (a show of 140 boxes at 1920x1080 needs about 1.1 GiB of
// framebuffers) and too large for a small one. So the size follows what the
// machine reports, in this order:
//
// 1. The `gpu_memory_budget_mb` key of settings.xml, when above 0: that many
//    MiB, whatever the machine says. The performer knows what else runs.
//    (The settings reader takes only a whole number of MiB up to 1 TiB; any
//    other text is ignored with a warning and the rules below apply.)
// 2. GL memory that is the machine's own: a software renderer (llvmpipe,
//    softpipe, swrast) keeps every framebuffer in ordinary process memory, and
//    an integrated GPU shares it. A quarter of physical memory: the rest of
//    the program lives in the same memory (decoded video frames, pictures,
//    paint documents, the renderer's own tiles and threads), and so do the
//    desktop and the other programs of a live set; a quarter keeps a 4 GB
//    laptop at the 1 GiB the program always had, and gives 6 GiB on a 24 GB
//    machine. When the driver also reports a size for the shared memory, the
//    smaller of the two rules below holds.
// 3. A card whose driver reports its memory (GL_NVX_gpu_memory_info,
//    GL_ATI_meminfo, GLX_MESA_query_renderer): the card's memory less a
//    headroom for the desktop, the compositor, other programs and what the
//    budget does not count (fonts, previews, masks, shaders, the driver's
//    own), whichever is smaller of 1 GiB less or a quarter less, and never
//    below half the card. 2 GB card: 1 GiB; 4 GB: 3 GiB; 8 GB: 6 GiB.
// 4. Nothing known: 1 GiB (kDefaultGpuMemoryBudgetBytes).

#include <cstdint>
#include <string>

struct GpuMemoryFacts {
    // The card's memory as reported; 0 when none is reported.
    uint64_t cardBytes = 0;
    // The extension that reported it, for the sentence.
    std::string cardSource;
    // The renderer draws on the CPU; its name for the sentence.
    bool softwareRenderer = false;
    std::string renderer;
    // The GPU shares the machine's memory.
    bool unifiedMemory = false;
    // Physical memory; 0 when unknown.
    uint64_t physicalBytes = 0;
    // gpu_memory_budget_mb; 0 or below chooses automatically.
    int64_t settingMiB = 0;
};

struct GpuMemoryBudgetChoice {
    uint64_t bytes = 0;
    // Why, as the log says it: "6144 MiB, a quarter of the machine's 24576 MiB
    // (llvmpipe draws on the CPU, so GL memory is the machine's own)".
    std::string reason;
};

// The size for these facts (the rules above). Pure.
GpuMemoryBudgetChoice chooseGpuMemoryBudget(const GpuMemoryFacts& facts);

// The facts a query of the driver and the system reported, with `settingMiB`.
struct GpuMemoryReport;
GpuMemoryFacts gpuMemoryFactsFrom(const GpuMemoryReport& report, int64_t settingMiB);

// Queries the current GL context and the system, chooses with `settingMiB`
// and sets the process-wide budget's limit. Main thread (GL).
GpuMemoryBudgetChoice applyGpuMemoryBudgetForMachine(int64_t settingMiB);
