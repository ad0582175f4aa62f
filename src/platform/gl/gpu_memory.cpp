/*
 * Gathers what the system and the current GL context say about memory into one report. The
 * physical memory comes first, so it is filled in even when the query stops early for lack of a
 * context. The NVX, ATI and Mesa queries then run in that order, and the later ones set the card's
 * size only while it is still 0, so the first positive answer wins. The renderer's name and Mesa's
 * acceleration flag can each turn softwareRenderer on, and neither turns it off.
 */
#include "platform/gl/gpu_memory.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/gl/gl.h"
#include <GL/glxew.h>

#include "platform/window.h"

namespace {

constexpr uint64_t KiB = 1024;
constexpr uint64_t MiB = uint64_t(1) << 20;

std::string lower(std::string text) {
    // std::tolower is undefined for negative values, so each character passes through unsigned
    // char first.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// GLX's own extension entry points, read once per process after a context is
// current (GLEW's context set-up may not have read them).
bool glxEntryPointsRead() {
    // A failed first attempt is kept as well: the Mesa queries are then skipped for the rest of
    // the process.
    static const bool read = glxewInit() == GLEW_OK;
    return read;
}

}  // namespace

bool isSoftwareRendererName(const std::string& renderer) {
    const std::string name = lower(renderer);
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (name.find(cpu) != std::string::npos) return true;
    }
    return false;
}

uint64_t physicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf answers -1 on failure, which would turn into a huge size once cast to unsigned.
    if (pages <= 0 || pageSize <= 0) return 0;
    return uint64_t(pages) * uint64_t(pageSize);
}

GpuMemoryReport queryGpuMemoryReport() {
    GpuMemoryReport report;
    report.physicalBytes = physicalMemoryBytes();
    if (!ofHasCurrentGLContext()) return report;
    report.renderer = ofGetGLRenderer();
    report.softwareRenderer = isSoftwareRendererName(report.renderer);

    // Each query leaves no GL error behind (the flags say the extension is there).
    if (GLEW_NVX_gpu_memory_info) {
        GLint kib = 0;
        glGetIntegerv(GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, &kib);
        if (kib > 0) {
            report.cardBytes = uint64_t(kib) * KiB;
            report.cardSource = "GL_NVX_gpu_memory_info";
        }
    }
    if (report.cardBytes == 0 && GLEW_ATI_meminfo) {
        // This query writes four integers, so the array needs room for all of them although only
        // the first is used.
        GLint info[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_TEXTURE_FREE_MEMORY_ATI, info);
        if (info[0] > 0) {
            report.cardBytes = uint64_t(info[0]) * KiB;
            report.cardSource = "GL_ATI_meminfo";
        }
    }
    if (glxEntryPointsRead() && GLXEW_MESA_query_renderer && glXQueryCurrentRendererIntegerMESA != nullptr) {
        unsigned int value = 0;
        // Here 0 is the telling answer, so the call's own success is tested too: a failed query
        // also leaves value at 0.
        if (glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_ACCELERATED_MESA, &value) && value == 0) {
            report.softwareRenderer = true;
        }
        value = 0;
        if (glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_UNIFIED_MEMORY_ARCHITECTURE_MESA, &value) && value != 0) {
            report.unifiedMemory = true;
        }
        value = 0;
        if (report.cardBytes == 0 &&
            glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_VIDEO_MEMORY_MESA, &value) && value > 0) {
            // Mesa counts in MiB where the two queries above count in KiB: 8192 here means 8 GiB.
            report.cardBytes = uint64_t(value) * MiB;
            report.cardSource = "GLX_MESA_query_renderer";
        }
    }
    return report;
}
