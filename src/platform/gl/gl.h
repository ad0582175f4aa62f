#pragma once
// The one include for OpenGL entry points. Code outside the platform layer may
// use raw gl* calls for scissor, stencil, blend and viewport state, always undone
// by a scoped guard.
#include <GL/glew.h>
