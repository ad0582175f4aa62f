#pragma once
// Preset files: the nested graph of one preset box, in the composition
// vocabulary (CompositionXml.h) with the group view and the exposures added.
//
// Document layout, no enclosing root element, in this order:
//   activerender                  the preset's active index
//   viewportZoom, viewportPanX, viewportPanY   its group view
//   box ...                       one per inner box (Preset flavour: extras
//                                 last in a param; links of inputs the preset
//                                 exposes are left out)
//   exposedInputs                 when there is one: input (name, box, sampler)
//   exposedParams                 when the table has a row: one `box` per set
//                                 bit, text = row, child `param` = bit, and
//                                 `origBox`/`origParam` for a bit beyond the
//                                 inner box's own parameters that has a pair.
//
// Reading matches parameters by position only, and never reads attributes.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "composition/CompositionXml.h"
#include "composition/RKbox_preset.h"
#include "platform/xml.h"

class RKbox_preset;

// A bit index an `exposedParams` entry of a preset file may name; larger ones
// are ignored with a warning, so that a damaged file cannot make a row huge.
inline constexpr int32_t kMaxExposedParamBit = 4096;

// The document of a preset's file. `afterNestedPreset` is called right after
// the element of an inner box that is a preset was filled, in list order, so
// that the nested preset can write its own file there (depth first).
ofXml writePresetXml(RKbox_preset& preset, const std::function<void(RKbox_preset&)>& afterNestedPreset = {});
// The texts of the preset's file and, depth first, of the presets nested in
// it, as savePreset writes them: each nested file before the file that holds
// it. Each text has the bytes of its writePresetXml document.
void writePresetTexts(RKbox_preset& preset, std::vector<CompositionText>& out);

// Fills an empty preset (after its setup and clear) from a parsed preset file:
// the inner boxes (made by `makeBox`; an element whose directory gives no kind
// is skipped with the warning "skipping box '<nombre>' with unsupported
// directory '<directory>'", module "RKbox_preset"), set up, placed, switched
// and given their parameters by position and their kinds' own elements; a
// nested preset reads its own file right there, depth first. Then the
// exposure tables, the exposed inputs (pruned, inlets rebuilt), the links
// among the inner boxes, the active index (clamped; -1 with no inner box) and
// the view. Prints a row of 66 asterisks first.
void readPresetXml(const ofXml& document, RKbox_preset& preset, const BoxMaker& makeBox);

// The element of a clipboard box that carries a group's nested graph.
inline constexpr const char* kGroupContentElement = "groupContent";
// How many such elements may stand one inside another; a deeper one is ignored.
inline constexpr int32_t kMaxGroupContentNesting = kMaxPresetNesting;

// The clipboard carries a group's nested graph itself: a group made since the
// last save has no file yet, and a saved one may be older than the group.
// Appends a `groupContent` element to the preset's box element, holding the
// preset's document, with the same element inside each nested preset's box.
void appendGroupContent(ofXml& boxElement, RKbox_preset& preset);
// When the box element has a `groupContent` element, empties the preset (just
// set up from its file, if any) and fills it from that content instead; false
// when there is none.
bool readGroupContent(const ofXml& boxElement, RKbox_preset& preset, const BoxMaker& makeBox);

// Gives every preset of the subtree (the listed boxes and, depth first, the
// presets nested in them) a file of its own before a save: a preset whose
// directory is empty, whose file it left unread, that leads outside the data
// folder, or that names the same file as a preset met earlier (or one in
// `taken`) gets a fresh group path, with a warning under `module`. The files claimed are added to `taken` (as data
// folder paths).
void claimPresetFiles(const std::vector<RKbox*>& boxes, std::vector<std::string>& taken, const std::string& module);
