/*
 * Turns reported memory figures into one byte limit and a sentence explaining it.
 * applyGpuMemoryBudgetForMachine runs the whole path: query, copy into plain facts, choose, set
 * the limit. The choice itself depends only on the facts passed in, so it can be tried without a
 * GL context. The first rule whose figures are known returns.
 */
#include "graph/GpuMemorySize.h"

#include <algorithm>

#include "graph/GpuMemoryBudget.h"
#include "platform/gl/gpu_memory.h"

namespace {

constexpr uint64_t MiB = uint64_t(1) << 20;
constexpr uint64_t kCardHeadroomBytes = uint64_t(1) << 30;

std::string mib(uint64_t bytes) { return std::to_string(bytes / MiB) + " MiB"; }

uint64_t cardShare(uint64_t card) {
    const uint64_t lessHeadroom = card > kCardHeadroomBytes ? card - kCardHeadroomBytes : 0;
    const uint64_t lessQuarter = card - card / 4;
    // Below 4 GiB the fixed headroom is the tighter bound, above it the quarter; below 2 GiB the
    // half takes over. A 1 GiB card has 0 after the headroom and so gets 512 MiB; a 6 GiB card
    // gets 4.5 GiB.
    return std::max(std::min(lessHeadroom, lessQuarter), card / 2);
}

}  // namespace

GpuMemoryBudgetChoice chooseGpuMemoryBudget(const GpuMemoryFacts& facts) {
    GpuMemoryBudgetChoice choice;
    if (facts.settingMiB > 0) {
        choice.bytes = uint64_t(facts.settingMiB) * MiB;
        choice.reason = mib(choice.bytes) + ", set by gpu_memory_budget_mb in settings.xml";
        return choice;
    }
    const bool machineMemory = facts.softwareRenderer || facts.unifiedMemory;
    // With the physical size unknown, shared memory falls through to the card rule and then to the
    // default.
    if (machineMemory && facts.physicalBytes > 0) {
        choice.bytes = facts.physicalBytes / 4;
        const std::string who = facts.softwareRenderer
                                    ? (facts.renderer.empty() ? std::string("the software renderer") : facts.renderer) +
                                          " draws on the CPU"
                                    : "the GPU shares the machine's memory";
        choice.reason = mib(choice.bytes) + ", a quarter of the machine's " + mib(facts.physicalBytes) + " (" + who +
                        ", so GL memory is the machine's own)";
        // The driver's figure can only lower the result. With 16 GiB of physical memory the
        // quarter is 4 GiB; a reported 3 GiB has a share of 2 GiB, which replaces it.
        if (facts.cardBytes > 0 && cardShare(facts.cardBytes) < choice.bytes) {
            choice.bytes = cardShare(facts.cardBytes);
            choice.reason = mib(choice.bytes) + " of the " + mib(facts.cardBytes) + " the driver reports (" +
                            facts.cardSource + "), less than a quarter of the machine's " +
                            mib(facts.physicalBytes) + " it shares";
        }
        return choice;
    }
    if (facts.cardBytes > 0) {
        choice.bytes = cardShare(facts.cardBytes);
        // cardShare never exceeds the card, so the amount left over cannot wrap.
        choice.reason = mib(choice.bytes) + " of the card's " + mib(facts.cardBytes) + " reported by " +
                        facts.cardSource + ", leaving " + mib(facts.cardBytes - choice.bytes) +
                        " for the desktop and other programs";
        return choice;
    }
    choice.bytes = kDefaultGpuMemoryBudgetBytes;
    choice.reason = mib(choice.bytes) + ", the default: " +
                    (machineMemory ? std::string("the machine's memory size is unknown")
                                   : std::string("the driver reports no memory size")) +
                    "; gpu_memory_budget_mb in settings.xml sets another";
    return choice;
}

GpuMemoryFacts gpuMemoryFactsFrom(const GpuMemoryReport& report, int64_t settingMiB) {
    GpuMemoryFacts facts;
    facts.cardBytes = report.cardBytes;
    facts.cardSource = report.cardSource;
    facts.softwareRenderer = report.softwareRenderer;
    facts.renderer = report.renderer;
    facts.unifiedMemory = report.unifiedMemory;
    facts.physicalBytes = report.physicalBytes;
    facts.settingMiB = settingMiB;
    return facts;
}

GpuMemoryBudgetChoice applyGpuMemoryBudgetForMachine(int64_t settingMiB) {
    const GpuMemoryBudgetChoice choice = chooseGpuMemoryBudget(gpuMemoryFactsFrom(queryGpuMemoryReport(), settingMiB));
    // Shares already held stay held. A limit that differs from the current one also counts as a
    // change, so refused claims ask again.
    gpuMemoryBudget().setLimit(choice.bytes);
    return choice;
}
