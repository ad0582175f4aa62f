#pragma once
// The tools and drag kinds of the advanced mapping editor.

#include <cstdint>

enum class MappingTool : int32_t { Masks = 0, Surface = 1, Move = 2 };

enum class MappingDragKind : int32_t {
    None = 0,
    MaskAnchor = 1,
    MaskIn = 2,
    MaskOut = 3,
    SurfaceCorner = 4,
    SurfaceHandle = 5,
    MoveTranslate = 6,
    MoveScale = 7,
    MoveRotate = 8,
    Marquee = 9,
};

enum class MoveTarget : int32_t { Surface = 0, Masks = 1 };

// What a dialog of the editor was opened for; its answer arrives on a later frame.
enum class MappingDialogKind : int32_t { None = 0, GuidePhoto = 1, ImportSvg = 2, ExportSvg = 3 };
