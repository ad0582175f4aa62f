/*
 * Keeps one hidden 64 by 64 window in a function-local static and makes its context current on
 * each successful call.
 */
#include "support/gl_context.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/window.h"

namespace morvane::test {

ofAppBaseWindow* ensureGlContext() {
    static std::shared_ptr<ofAppGLFWWindow> window;
    if (!window) {
        ofGLFWWindowSettings settings;
        settings.setGLVersion(3, 2);
        settings.setSize(64, 64);
        settings.visible = false;
        settings.numSamples = 0;
        settings.title = "morvane-test";
        window = ofCreateWindow(settings);
    }
    // An invalid window stays in the static, so later calls fail here again without another
    // attempt.
    if (!window->isValid()) {
        ADD_FAILURE() << "no GL 3.2 core context could be created; run the tests under xvfb-run";
        return nullptr;
    }
    window->makeCurrent();
    return window.get();
}

}  // namespace morvane::test
