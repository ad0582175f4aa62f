#pragma once
// Process-wide objects shared by the user interface and the renderers: the
// render size every box framebuffer takes, the window size and mouse values of
// two shader uniforms, the theme fonts, the colour sets of the inspector
// widgets, the design images and the file-dialog flag. The beat clock and the
// hit-testing globals belong to the same set and are reached through this
// header too.
//
// All of it is constructed empty before the program starts and filled by
// loadUiTheme and loadDesignImages during start-up. Main thread only, except
// fileDialogOpen.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "graph/BeatClock.h"
#include "graph/RKdragobject.h"
#include "platform/color.h"
#include "platform/font.h"
#include "platform/image.h"

// Size in pixels of every box framebuffer and of the transition output.
extern int32_t renderWidth;
extern int32_t renderHeight;
// Window size the "window_mouse" uniform divides by.
extern int32_t windowWidth;
extern int32_t windowHeight;
// Pointer position the "window_mouse" uniform reads, in pixels.
extern int32_t windowMouseX;
extern int32_t windowMouseY;
// Where the last press on the graph canvas happened, in window pixels ("mouse" uniform z, w).
extern glm::vec2 mousePressPosition;
// A system file dialog is open. Cleared by the dialog worker threads; the main
// thread only tests it.
extern std::atomic<bool> fileDialogOpen;

// Theme fonts, "font/Montserrat-Regular.ttf" at the pixel sizes noted.
extern ofTrueTypeFont p_font;        // 11: main UI text, box titles
extern ofTrueTypeFont h_font;        // 20: large text, shader source overlay
extern ofTrueTypeFont small_font;    // 10: knobs, help, captions
extern ofTrueTypeFont title_font;    // 18: inspector title
extern ofTrueTypeFont medium_font;   // 12: measuring inspector labels
extern ofTrueTypeFont control_font;  // 11: inspector rows
extern ofTrueTypeFont tiny_font;     // 9: media transport, inspector details

// Widget colours indexed by a widget's colour index: 0 normal, 1 red.
extern std::vector<ofColor> hoverColors;   // momentary buttons, hovered
extern std::vector<ofColor> idleColors;    // momentary buttons, not hovered
extern std::vector<ofColor> toggleColors;  // toggles
extern ofColor sliderColor;

// Design images: the inspector's parameter row background and the box outlet icon.
extern ofImage paramBackgroundImage;
extern ofImage outletImage;

// Stores the render and window sizes, (re)loads the seven theme fonts and
// rebuilds the colour sets from scratch.
void loadUiTheme(int renderW, int renderH, int windowW, int windowH);
// Loads both design images; a missing file leaves its image empty (logged).
void loadDesignImages();

// Boxes take a new render size when their framebuffers are next allocated.
// The render size takes only sides from 1 to the GL texture size limit whose
// RGBA framebuffer (every box holds at least one) stays within
// kMaxRenderFramebufferBytes; any other value keeps the current size and logs
// a line saying why.
inline constexpr int64_t kMaxRenderFramebufferBytes = int64_t(128) << 20;
// Empty when the size is usable; otherwise why not, as a sentence
// ("render size 16384x16384 needs 1024 MiB for each box's framebuffer; ...").
std::string renderSizeProblem(int64_t w, int64_t h);
bool isUsableRenderSize(int32_t w, int32_t h);
int32_t maxRenderSide();
// False (with the log line) when the side is refused.
bool setRenderWidth(int32_t w);
bool setRenderHeight(int32_t h);
void setWindowMouseX(int32_t x);
void setMousePressPosition(const glm::vec2& position);
void setFileDialogOpen(bool open);

// The file paths of each shader folder listed at start-up, in listing order.
using ShaderDirectoryListings = std::vector<std::vector<std::string>>;
// The listings made by the start-up report.
extern ShaderDirectoryListings shaderDirectoryListings;
// Appends the paths of the entries of one folder (relative to the data folder) to the listings.
void listShaderDirectory(const std::string& path, ShaderDirectoryListings& listings);
// Start-up console report of the shader library folders: prints a banner,
// lists "shaders/generative", "shaders/imageprocessing", "shaders/contrib" and
// "shaders/blending" into `listings` and prints the first path of
// shaders/imageprocessing when there is one.
void loadShaderDirectories(ShaderDirectoryListings& listings = shaderDirectoryListings);
