#pragma once
// A hidden window with a GL 3.2 core context for tests that draw. Created once per
// process and kept current; under Xvfb Mesa's llvmpipe serves it.

#include "platform/window.h"

namespace morvane::test {

// Creates the hidden window on first call and makes its context current.
// Fails the calling test (ASSERT-style, through a fatal failure) when no context
// can be made: a GL test never silently skips.
ofAppBaseWindow* ensureGlContext();

}  // namespace morvane::test
