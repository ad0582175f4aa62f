#pragma once
// An input port of a box: one sampler input, drawn as a dot on the box's left
// edge and hit-tested when links are made or broken. A connected port points at
// the output framebuffer and the name of its source box without owning them.
//
// The links never outlive their source: a box that is cleared or destroyed
// unlinks every port of every live box that points at it (RKbox.cpp), and a
// port goes away with the box that holds it.
//
// Main thread only.

#include <string>

#include "graph/RKdragobject.h"

class ofFbo;

class RKFbohandler : public RKdragobject {
public:
    RKFbohandler() = default;
    // Copies geometry, the connected flag and both pointers (the link is shared,
    // not deep) and the input name.
    RKFbohandler(const RKFbohandler&) = default;
    RKFbohandler& operator=(const RKFbohandler&) = default;
    ~RKFbohandler() = default;

    // Centre and size of the dot, which is also its hit rectangle (with the margins).
    void setGeometry(float cx, float cy, float width, float height);
    // Forgets the source: both pointers null, not connected.
    void unlink();

    // The port has a source.
    bool connected = false;
    // The source box's output framebuffer; not owned; null when unlinked.
    ofFbo* sourceFbo = nullptr;
    // The port's uniform name (for a shader box, its sampler uniform).
    std::string inputName;
    // The source box's name (nombre), so a rename shows at once; not owned; null when unlinked.
    std::string* sourceName = nullptr;
};
