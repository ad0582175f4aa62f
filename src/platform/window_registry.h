#pragma once
// Shared between the window code and the main loop: the open windows and the
// current one. Not for app code.

#include <memory>
#include <vector>

class ofAppGLFWWindow;

namespace ofWindowRegistry {

// Open windows in creation order; the loop drops a window here when it closes.
std::vector<std::shared_ptr<ofAppGLFWWindow>>& openWindows();
void setMainWindow(const std::shared_ptr<ofAppGLFWWindow>& window);
void setCurrentWindow(const std::shared_ptr<ofAppGLFWWindow>& window);
bool escapeQuitsApp();
// Polls the window system and hands pending text keys out.
void pollEvents();
// The GL context current on this thread (null for none), only to tell contexts
// apart: the renderer keeps what each context must have for itself under it.
const void* currentContext();

}  // namespace ofWindowRegistry
