#include "editor/RKcontroller.h"

#include "graph/rk_constants.h"

const ofTrueTypeFont& RKcontroller::textFont() const { return font ? *font : p_font; }
