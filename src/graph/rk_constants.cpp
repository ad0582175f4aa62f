#include "graph/rk_constants.h"

#include "platform/of.h"


#include "platform/files.h"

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
    if (ofHasCurrentGLContext()) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    return maxSize > 0 ? int32_t(maxSize) : 8192;
}

bool isUsableRenderSize(int32_t w, int32_t h) {
    const int32_t limit = maxRenderSide();
    return w > 0 && h > 0 && w <= limit && h <= limit;
}

void loadUiTheme(int renderW, int renderH, int windowW, int windowH) {
    // A zero, negative or oversized render size (a bad settings file, a screen
    // reported as 0 x 0) would break every box framebuffer: keep the last good one.
    if (isUsableRenderSize(renderW, renderH)) {
        renderWidth = renderW;
        renderHeight = renderH;
    } else {
        ofLogWarning("theme") << "render size " << renderW << "x" << renderH << " is not usable (1.." << maxRenderSide()
                              << " per side); keeping " << renderWidth << "x" << renderHeight;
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

void setRenderWidth(int32_t w) {
    if (w > 0 && w <= maxRenderSide()) {
        renderWidth = w;
    } else {
        ofLogWarning("theme") << "render width " << w << " is not usable; keeping " << renderWidth;
    }
}

void setRenderHeight(int32_t h) {
    if (h > 0 && h <= maxRenderSide()) {
        renderHeight = h;
    } else {
        ofLogWarning("theme") << "render height " << h << " is not usable; keeping " << renderHeight;
    }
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
    listings.push_back(std::move(paths));
}

void loadShaderDirectories(ShaderDirectoryListings& listings) {
    ofConsole("Carga directorios");
    ofConsole(kBanner);
    const size_t first = listings.size();
    for (const char* folder : {"shaders/generative", "shaders/imageprocessing", "shaders/contrib", "shaders/blending"}) {
        listShaderDirectory(folder, listings);
    }
    ofConsole(kBanner);
    // The second folder of this report is shaders/imageprocessing.
    const std::vector<std::string>& imageProcessing = listings[first + 1];
    if (!imageProcessing.empty()) ofConsole(imageProcessing.front());
    ofConsole(kBanner);
    ofConsole("Termina directorios");
}
