#pragma once
// What the machine tells about the memory its GL pictures live in: the card's
// own memory where the driver reports it, whether the renderer runs on the
// CPU (so that GL memory is the machine's own), and the machine's physical
// memory. The GPU-memory budget is sized from this (graph/GpuMemorySize.h).

#include <cstdint>
#include <string>

struct GpuMemoryReport {
    // GL_RENDERER ("" without a current context).
    std::string renderer;
    // The card's memory as the driver reports it; 0 when none is reported.
    uint64_t cardBytes = 0;
    // Which query reported it: "GL_NVX_gpu_memory_info", "GL_ATI_meminfo"
    // (free texture memory at the time of asking) or "GLX_MESA_query_renderer".
    std::string cardSource;
    // The renderer draws on the CPU (llvmpipe, softpipe, swrast, or a driver
    // that says it is not accelerated).
    bool softwareRenderer = false;
    // The driver says the GPU shares the machine's memory (an integrated GPU).
    bool unifiedMemory = false;
    // The machine's physical memory; 0 when unknown.
    uint64_t physicalBytes = 0;
};

// Asks the current GL context (its renderer, the memory extensions) and the
// system. Without a current context only the physical memory is filled in.
// Main thread (GL).
GpuMemoryReport queryGpuMemoryReport();

// A renderer name of a CPU renderer: contains llvmpipe, softpipe, swrast or
// "software rasterizer", in any letter case.
bool isSoftwareRendererName(const std::string& renderer);

// The machine's physical memory in bytes; 0 when unknown.
uint64_t physicalMemoryBytes();
