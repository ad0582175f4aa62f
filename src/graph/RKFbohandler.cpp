/*
 * Sets a port's rectangle and drops its link; neither call touches the input name.
 */
#include "graph/RKFbohandler.h"

void RKFbohandler::setGeometry(float cx, float cy, float width, float height) {
    x = cx;
    y = cy;
    w = width;
    h = height;
}

void RKFbohandler::unlink() {
    connected = false;
    sourceFbo = nullptr;
    sourceName = nullptr;
}
