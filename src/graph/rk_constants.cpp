/*
 * Holds the shared render size, window values, fonts, colours and images, and guards changes to
 * the render size. loadUiTheme and the two render setters all pass candidate sizes through
 * renderSizeProblem, whose empty string means accepted; a refusal is logged and the stored size
 * stays. The shader folder report appends one listing per folder and then reads one back by
 * position, so the folder order matters.
 */
#include "graph/rk_constants.h"

#include "platform/of.h"


#include "platform/files.h"

// Zero means no size has been accepted yet; the render setters put 1 in place of a side that is
// still zero.
int32_t renderWidth = 0;
int32_t renderHeight = 0;
int32_t windowWidth = 0;
int32_t windowHeight = 0;
int32_t windowMouseX = 0;
int32_t windowMouseY = 0;
glm::vec2 mousePressPosition{0.0f, 0.0f};
std::atomic<bool> fileDialogOpen{false};

ofTrueTypeFont p_font;
ofTrueTypeFont h_font;
ofTrueTypeFont small_font;
ofTrueTypeFont title_font;
ofTrueTypeFont medium_font;
ofTrueTypeFont control_font;
ofTrueTypeFont tiny_font;

std::vector<ofColor> hoverColors;
std::vector<ofColor> idleColors;
std::vector<ofColor> toggleColors;
ofColor sliderColor(255, 255, 255, 255);

ofImage paramBackgroundImage;
ofImage outletImage;

ShaderDirectoryListings shaderDirectoryListings;

namespace {

constexpr const char* kThemeFontPath = "font/Montserrat-Regular.ttf";
constexpr const char* kBanner = "-------------------------";

void loadThemeFont(ofTrueTypeFont& font, int size) {
    font.load(kThemeFontPath, size, /*antialiased=*/true, /*fullCharacterSet=*/false, /*makeContours=*/false);
}

}  // namespace

int32_t maxRenderSide() {
    // The largest framebuffer side the GL implementation takes; a common
    // minimum when no context is current.
    GLint maxSize = 0;
    // Asked again on each call rather than cached, so a side refused under the fallback limit can
    // be accepted once a context is current.
    if (ofHasCurrentGLContext()) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    return maxSize > 0 ? int32_t(maxSize) : 8192;
}

std::string renderSizeProblem(int64_t w, int64_t h) {
    const int64_t limit = maxRenderSide();
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    // Tested before the multiplication below: with both sides within 1..limit, the byte count
    // cannot overflow 64 bits.
    if (w <= 0 || h <= 0 || w > limit || h > limit) {
        return "render size " + size + " is not usable (1.." + std::to_string(limit) + " per side)";
    }
    // Four bytes per RGBA pixel. 7680x4320 needs 132710400 bytes and passes the 134217728 limit;
    // 8192x8192 needs 268435456 and is refused, although each side alone may be allowed.
    const int64_t bytes = w * h * 4;
    if (bytes > kMaxRenderFramebufferBytes) {
        return "render size " + size + " needs " + std::to_string(bytes >> 20) +
               " MiB for each box's framebuffer; at most " + std::to_string(kMaxRenderFramebufferBytes >> 20) +
               " MiB is allowed (7680x4320 fits)";
    }
    return std::string();
}

bool isUsableRenderSize(int32_t w, int32_t h) { return renderSizeProblem(w, h).empty(); }

void loadUiTheme(int renderW, int renderH, int windowW, int windowH) {
    // A zero, negative or oversized render size (a bad settings file, a screen
    // reported as 0 x 0) would break every box framebuffer: keep the last good one.
    const std::string problem = renderSizeProblem(renderW, renderH);
    // Both sides change together or not at all. A refusal affects only the render size: the window
    // size, fonts and colours below are still refreshed.
    if (problem.empty()) {
        renderWidth = renderW;
        renderHeight = renderH;
    } else {
        ofLogWarning("theme") << problem << "; keeping " << renderWidth << "x" << renderHeight;
    }
    windowWidth = windowW;
    windowHeight = windowH;

    loadThemeFont(p_font, 11);
    loadThemeFont(h_font, 20);
    loadThemeFont(small_font, 10);
    loadThemeFont(title_font, 18);
    loadThemeFont(medium_font, 12);
    loadThemeFont(control_font, 11);
    loadThemeFont(tiny_font, 9);

    // Emptied first so that a repeated call does not append a second set. The three vectors are
    // then filled in step, because one colour index must select the matching entry in each.
    hoverColors.clear();
    idleColors.clear();
    toggleColors.clear();
    hoverColors.push_back(ofColor(0, 175, 190, 255));
    idleColors.push_back(ofColor(200, 200, 200, 255));
    toggleColors.push_back(ofColor(255, 255, 255, 255));
    hoverColors.push_back(ofColor(220, 0, 0, 255));
    idleColors.push_back(ofColor(180, 0, 0, 255));
    toggleColors.push_back(ofColor(255, 0, 0, 255));
    sliderColor = ofColor(255, 255, 255, 255);
}

void loadDesignImages() {
    paramBackgroundImage.load("img/design/componentes/fondo_parametro.png");
    outletImage.load("img/design/componentes/outlet.png");
}

bool setRenderWidth(int32_t w) {
    // The new width is judged together with the current height, so the order of two calls matters.
    // Going from 4320x7680 to 7680x4320, setting the width first would ask for 7680x7680 and be
    // refused; setting the height first works.
    const std::string problem = renderSizeProblem(w, renderHeight > 0 ? renderHeight : 1);
    if (problem.empty()) {
        renderWidth = w;
        return true;
    }
    ofLogWarning("theme") << problem << "; keeping the width " << renderWidth;
    return false;
}

bool setRenderHeight(int32_t h) {
    const std::string problem = renderSizeProblem(renderWidth > 0 ? renderWidth : 1, h);
    if (problem.empty()) {
        renderHeight = h;
        return true;
    }
    ofLogWarning("theme") << problem << "; keeping the height " << renderHeight;
    return false;
}
void setWindowMouseX(int32_t x) { windowMouseX = x; }
void setMousePressPosition(const glm::vec2& position) { mousePressPosition = position; }
void setFileDialogOpen(bool open) { fileDialogOpen.store(open); }

void listShaderDirectory(const std::string& path, ShaderDirectoryListings& listings) {
    ofDirectory dir;
    dir.listDir(path);
    std::vector<std::string> paths;
    paths.reserve(dir.size());
    for (size_t i = 0; i < dir.size(); ++i) paths.push_back(dir.getPath(i));
    // Pushed even when the folder gave no paths, so each call adds exactly one listing and
    // positions stay predictable.
    listings.push_back(std::move(paths));
}

void loadShaderDirectories(ShaderDirectoryListings& listings) {
    ofConsole("Carga directorios");
    ofConsole(kBanner);
    // The listings may already hold entries from an earlier call. With four present, this run
    // starts at 4 and its second folder is at 5.
    const size_t first = listings.size();
    for (const char* folder : {"shaders/generative", "shaders/imageprocessing", "shaders/contrib", "shaders/blending"}) {
        listShaderDirectory(folder, listings);
    }
    ofConsole(kBanner);
    // The second folder of this report is shaders/imageprocessing.
    const std::vector<std::string>& imageProcessing = listings[first + 1];
    // An empty listing has no front element to read, so nothing is printed for it.
    if (!imageProcessing.empty()) ofConsole(imageProcessing.front());
    ofConsole(kBanner);
    ofConsole("Termina directorios");
}
