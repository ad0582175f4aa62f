#pragma once
// The fill bucket's two steps on byte buffers: the flood of the area around a
// pixel that has (nearly) its colour, and the tracing of a mask's outlines
// into point runs. No GL; any thread.

#include <cstdint>
#include <vector>

#include "paint/PaintDocument.h"

// Boundary edges the tracer follows at most. A mask with more (a noisy area,
// a grid of holes) is traced at a coarser grid, halved until it fits, so the
// tracing keeps a bounded memory and time whatever the picture.
inline constexpr uint64_t kPaintMaxTraceEdges = 2000000;
// Points all runs of a traced region may hold together, and the passes of
// doubling simplification tried to get there.
inline constexpr size_t kPaintFillPointBudget = 12000;
inline constexpr int kPaintFillSimplifyPasses = 8;

// Floods the 4-connected area of pixels within `tolerance` (a byte, clamped to
// 0..255, per channel R, G, B and A) of the start pixel. `rgba` holds W x H
// pixels of 4 bytes, rows from the top. The mask becomes W x H bytes, 255 where
// filled. Answers the filled pixel count; 0 for a missing buffer, an empty
// size or a start outside the picture.
uint64_t floodFillMask(const uint8_t* rgba, int32_t width, int32_t height, int32_t startX, int32_t startY,
                       int32_t tolerance, std::vector<uint8_t>& mask);

// Replaces `runs` with the outlines of the mask's set pixels in canvas units
// (corner column / W, corner row / H, w 1), each closed implicitly and running
// clockwise on screen with the filled side on its right; the first run is the
// outline through the top-left corner of the first set pixel. Runs are
// simplified from `tolerance` (canvas units), doubling up to 8 times until all
// together hold at most `pointBudget` points; runs of 2 points or fewer are
// dropped. Nothing unless the mask holds exactly W x H bytes.
void traceMaskContours(const std::vector<uint8_t>& mask, int32_t width, int32_t height,
                       std::vector<PaintPointRun>& runs, float tolerance, size_t pointBudget);
