#pragma once
// The video wall's computations, free of GL and of the application: SPLIT
// grids, the layout derived from measured screens, snapping and the tile
// drags of the canvas, the two match buttons, the status line under the
// canvas and the placement of screens in the room view. Crops are normalised
// to the source; every crop these functions write stays inside 0..1 with a
// width and height of at least kWallMinCrop, whatever the input.

#include <cstdint>
#include <string>
#include <vector>

#include "mapping/LiveOutput.h"
#include "platform/rectangle.h"

// The smallest crop side, as for a crop read from a file.
inline constexpr double kWallMinCrop = 0.0001;
// SPLIT grids have 1..16 columns and rows.
inline constexpr int32_t kWallMaxSplit = 16;
// Snapping distance in canvas pixels; a corner within this many pixels of a press grabs it.
inline constexpr float kWallSnapPixels = 6.0f;
inline constexpr float kWallCornerGrabPixels = 9.0f;

struct WallCrop {
    double x = 0.0;
    double y = 0.0;
    double w = 1.0;
    double h = 1.0;
};

WallCrop cropOf(const LiveOutput& output);
// Writes the crop after bringing it inside the source (clampWallCrop).
void setCrop(LiveOutput& output, const WallCrop& crop);
// Non-finite parts take the whole-source values; sides go to kWallMinCrop..1,
// the corner to 0..1 - side.
WallCrop clampWallCrop(WallCrop crop);

// SPLIT: the enabled outputs, in list order, become the tiles of a cols x
// rows grid (each clamped to 1..kWallMaxSplit) until the grid is full; the
// others keep their crops. Returns the number of tiles placed.
int32_t splitWall(std::vector<LiveOutput>& outputs, int64_t cols, int64_t rows);

// ---- Measured (spatial) layout, in millimetres ----
struct WallBounds {
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;
    bool valid() const;
};
// A tiled output whose measured rectangle is finite with a positive size.
bool hasMeasuredTile(const LiveOutput& output);
// The smallest rectangle holding every measured tile; empty (invalid) when
// there is none or the sum overflows.
WallBounds spatialBoundsOf(const std::vector<LiveOutput>& outputs);
// Every measured tile's crop from where its screen lies in the bounds; the
// others keep theirs. Nothing changes without valid bounds.
void applySpatialCrops(std::vector<LiveOutput>& outputs);
// A tiled output without a measured size gets one from its crop of a Sw x Sh
// source (one millimetre per source pixel; sides below 1 count as 1).
void seedMeasuredFromCrop(LiveOutput& output, double sourceW, double sourceH);

// ---- Snapping and tile drags on the canvas ----
struct WallSnapLists {
    std::vector<double> x;
    std::vector<double> y;
};
// 0 and 1, then the edges of every other tiled output in list order.
WallSnapLists wallSnapLists(const std::vector<LiveOutput>& outputs, int32_t dragged);
// True when some entry lies strictly closer than `tolerance` to v; `snapped`
// then holds the closest (the first of equals).
bool snapToList(double v, const std::vector<double>& list, double tolerance, double& snapped);
// A tile moved by (dx, dy) (normalised) from `start`, snapping its edges
// within (tx, ty); its size never changes and it lands on whole pixels of a
// W x H source.
WallCrop wallMoveCrop(const WallCrop& start, double dx, double dy, const WallSnapLists& lists, double tx, double ty,
                      double sourceW, double sourceH);
// A tile resized by dragging corner 0 top-left, 1 top-right, 2 bottom-left or
// 3 bottom-right by (dx, dy): scaled uniformly about the opposite corner so
// that its aspect in source pixels is kept, at least 1 x 1 source pixel and
// never past the source's edge.
WallCrop wallCornerCrop(const WallCrop& start, int32_t corner, double dx, double dy, const WallSnapLists& lists,
                        double tx, double ty, double sourceW, double sourceH);

// ---- Match buttons (source W x H, window Ww x Wh) ----
// The crop's height solved from its width so that it has the window's aspect.
void matchTileAspect(LiveOutput& output, double sourceW, double sourceH, double windowW, double windowH);
// The crop's size one source pixel per window pixel, scaled down only when the window is larger.
void matchTileResolution(LiveOutput& output, double sourceW, double sourceH, double windowW, double windowH);

// ---- Status line under the canvas ----
bool tilesOverlap(const WallCrop& a, const WallCrop& b);
enum class WallTone : int32_t { Muted = 0, Warning = 1, Good = 2 };
struct WallStatus {
    std::string text;
    WallTone tone = WallTone::Muted;
};
struct WallStatusInput {
    bool selectedTiled = false;
    bool spatial = false;
    // The canvas's tiles (the tiled outputs showing the selected output's source).
    std::vector<WallCrop> tiles;
    WallBounds bounds;
    // The selected output's source size, crop in source pixels and window size.
    double sourceW = 0.0;
    double sourceH = 0.0;
    ofRectangle cropPixels;
    double windowW = 0.0;
    double windowH = 0.0;
};
WallStatus wallStatusLine(const WallStatusInput& in);

// ---- Room view ----
// Pixels per millimetre of the room drawn into `area`; 0 without valid bounds.
double roomScale(const WallBounds& bounds, const ofRectangle& area);
// Where a measured screen lies in the room drawn into `area`; empty for an
// unmeasured one or invalid bounds.
ofRectangle roomTileRectFor(const WallBounds& bounds, const ofRectangle& area, const LiveOutput& output);
// "<w> x <h> mm   1:<millimetres per pixel>".
std::string roomCaption(const WallBounds& bounds, const ofRectangle& area);
