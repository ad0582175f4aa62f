#pragma once
// The graph area the node editor's drawing of a box can touch.

#include "platform/rectangle.h"

class RKbox;

// Graph units: the box's body, ports and outlet with every ring and highlight
// the node editor draws round it (selection, multiple selection, active
// render). A link being dragged from the box reaches the pointer and is not
// inside. Defined beside the drawing it bounds (RKboxgroupEditorView.cpp).
ofRectangle boxDrawnExtent(const RKbox& box);
