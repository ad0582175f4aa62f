#pragma once
// Switching the root active render: the crossfade from the outgoing to the
// incoming picture and the morph of the float parameters both boxes share by
// name. One record held by the graph canvas (RKboxgroup::renderSwitch). The
// canvas decides when to switch (RKboxgroupActive.cpp); what needs only this
// state and the root list is done here, in ActiveRenderSwitch.cpp.
//
// Box pointers here never own. They are remembered with their uids and
// re-resolved against the root list before each use, and forget() drops them
// when a box leaves the graph, so a box that left the list (or was destroyed)
// is neither sampled nor touched. Main thread only.

#include <string>
#include <vector>

#include "graph/TransitionRenderer.h"

class RKbox;

struct ActiveRenderSwitch {
    // A transition source as the switch set it: the box's uid and the
    // framebuffer handed to the renderer (to notice changes made elsewhere).
    struct SourceRef {
        std::string uid;
        const ofFbo* fbo = nullptr;
    };

    // Crossfade between the old and the new active render; sources re-resolved
    // by uid every frame (refreshSources).
    TransitionRenderer transition;
    SourceRef transitionFromRef;
    SourceRef transitionToRef;
    // Boxes whose parameters morph during a running transition, and their uids.
    RKbox* morphSourceBox = nullptr;
    RKbox* morphTargetBox = nullptr;
    std::string morphSourceUid;
    std::string morphTargetUid;

    // Points one side of the crossfade at the box's framebuffer (null: none).
    void setSource(SourceRef& ref, RKbox* box);
    // Points each side at the current framebuffer of the root box it was taken
    // from; a side whose box left `roots` becomes the placeholder. A side set
    // from outside the switch is kept while it is a root output, the
    // placeholder or `cuePreview`.
    void refreshSources(const std::vector<RKbox*>& roots, const ofFbo* cuePreview);
    // Ends the crossfade with neither side pointing at a box.
    void stop();

    // Pairs every float parameter of `incoming` with the outgoing float of the
    // same name (see RKboxgroup::beginTransitionMorph).
    void beginMorph(RKbox* outgoing, RKbox* incoming);
    // The morph amounts follow the eased progress; the morph ends with the transition.
    void stepMorph(const std::vector<RKbox*>& roots);
    // Drops the morph of both morph boxes still in `roots`.
    void clearMorph(const std::vector<RKbox*>& roots);
    // `box` when it is still the root box carrying `uid`, else null.
    static RKbox* liveMorphBox(const std::vector<RKbox*>& roots, RKbox* box, const std::string& uid);

    // The box is leaving the graph: its framebuffer stops being a source at
    // once and a morph involving it ends.
    void forget(const RKbox* box, const std::vector<RKbox*>& roots);
};
