#pragma once
// The element vocabulary of compositions, shared by the three texts that use
// it: composition files, the canvas's clipboard text and the boxes of preset
// files. Keeping one codec for the three means their shared parts cannot drift;
// where they differ (order of children, what is left out), a BoxXmlFlavour
// says which text is being written.
//
// Document layout: no enclosing root element. The top level holds
// `activerender` and then one `box` per box (preset files add their view and
// exposed inputs). Every value is the text of a child element; no attribute is
// used. Numbers are written locale-free by ofXml: integers in decimal, floats in
// general notation with at most six significant digits ("0.5", "1e-05"),
// booleans as "1" and "0".
//
// Reading is lenient: children are looked up by name, a missing child takes the
// documented default, a boolean is true when its text begins with 1, t, T, y or
// Y, and a number that is not finite ("inf", "nan", an overflowing exponent)
// counts as missing, so a damaged file can never put a non-finite value into a
// parameter.
//
// Paths: a box's `directory` is stored as the text the box was made from, with
// "/" as separator. Relative paths resolve against the data folder like every
// other path of the program (ofToDataPath), so a group preset stored as
// "data/groups/group_<time>.xml" lives in the folder "data/groups" inside the
// data folder (presetFilePath). Preset files are written by the program, so a
// preset directory must stay inside the data folder; see confinePresetDirectory.
//
// Main thread only: boxes write and read their own elements, and reading sets
// boxes up (which allocates their framebuffers).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "graph/RKbox.h"
#include "platform/xml.h"

class BoxParameter;
class BoxParameterList;
struct CompositionText;

// Which text a box element is written for.
enum class BoxXmlFlavour {
    // Composition files: float x/y, uid, extras in the middle of a float param,
    // exposedParams inside a preset box's element.
    Composition,
    // The canvas's clipboard: integer x/y, no uid, no exposedParams, extras last.
    Clipboard,
    // A box inside a preset file: as Composition but with the extras last and
    // without exposedParams (the preset file keeps that table at its top level).
    Preset,
};

// How the `param` children of `parameters` find their parameter.
enum class ParamMatch {
    // Compositions: the parameter with the stored name, else the one at the
    // same position.
    NameThenPosition,
    // Preset files and paste: the parameter at the same position only.
    Position,
};

// The declaration line every written text begins with (version only, UTF-8 without BOM).
inline constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\"?>\n";

// ---- Values ----

// The text of child `name` ("" when missing).
std::string childText(const ofXml& parent, const std::string& name);
// Child `name` as a finite float; nothing when the child is missing or its
// number is not finite.
std::optional<float> childFloat(const ofXml& parent, const std::string& name);
// Child `name` as an integer (leading digits; text that is no number reads 0);
// nothing when missing.
std::optional<int32_t> childInt(const ofXml& parent, const std::string& name);
// Child `name` as a lenient boolean; nothing when missing.
std::optional<bool> childBool(const ofXml& parent, const std::string& name);
// Child `name` as a whole graph coordinate: the number truncated toward zero
// ("120.75" is 120, "-3.9" is -3, "1.23457e+06" is 1234570); 0 when missing,
// not finite or beyond the int range.
int32_t childCoordinate(const ofXml& parent, const std::string& name);
// Every "\" turned into "/".
std::string toForwardSlashes(std::string path);

// ---- Parameters ----

// Appends `randomlocked`, then `rangeenabled` and `defaultvalue` for a float
// parameter or `defaultbool` for a toggle. Nothing for a null parameter.
void writeParamExtras(ofXml& param, const BoxParameter* parameter);
// The reverse: `randomlocked` and `defaultbool` only when present,
// `defaultvalue` only when present and then clamped to the full range,
// `rangeenabled` (false when missing) through the parameter's range switch,
// which re-clamps the value into the custom range. Nothing for a null parameter.
void readParamExtras(const ofXml& param, BoxParameter* parameter);

// Fills a `param` element with one parameter in the flavour's order.
void writeParamElement(ofXml& param, const BoxParameter& parameter, BoxXmlFlavour flavour);
// Applies a `param` element to parameter `index` of the list (nothing when out
// of range). Whether it is read as a float or a toggle follows the list's
// parameter, not the children present. A float takes `min`, `max`, `value` (as
// floatLerpValue, then value), `movtype` and `speed` even when missing (as 0),
// and `lastmovtype`, `bpmrate` and the audio settings only when present; a
// toggle takes `value` (false when missing). Both end with readParamExtras.
// Every value goes through the list's setters, which clamp.
void readParamElement(const ofXml& param, BoxParameterList& list, int32_t index);
// Applies every `param` child of the box element's `parameters` (none when
// missing) as `match` pairs them; children that find no parameter are ignored.
void readParameters(const ofXml& box, BoxParameterList& list, ParamMatch match);

// ---- Boxes ----

// Fills a `box` element with the box in the flavour's order: nombre, x, y,
// directory, uid, tooutput, onoff, bypass, the kind's own elements
// (RKbox::saveCustomXml), parameters (only when there is one), fboslinks (only
// when an input is connected) and, for a Composition preset box whose table
// has rows, exposedParams. `leaveInletOut`, when given, names inlets whose link
// is not written (a preset file leaves out the inputs it exposes). A link
// whose input name cannot be an element name is not written either (warning,
// module "CompositionXml").
void writeBoxElement(ofXml& box, RKbox& source, BoxXmlFlavour flavour,
                     const std::function<bool(int32_t inlet)>& leaveInletOut = {});

// Rows of exposed parameters: one row per inner box, one flag per parameter.
using ExposedParamRows = std::vector<std::vector<bool>>;
// Appends `exposedParams` holding, for each row r and each set flag k in
// order, a `box` element with text r and a child `param` with text k;
// `decorate`, when given, may add children to that entry (a preset file adds
// `origBox`/`origParam`). An empty element when no flag is set.
void writeExposedParams(ofXml& parent, const ExposedParamRows& rows,
                        const std::function<void(ofXml& entry, int32_t row, int32_t param)>& decorate = {});
// Adds the marks of an `exposedParams` element to the rows: an entry whose row
// and parameter index both lie inside the table sets that flag; marks already
// set stay; other entries are ignored.
void addExposedParamMarks(const ofXml& exposedParams, ExposedParamRows& rows);

// The longest box name a file may give, in characters. Editing allows 64;
// longer stored names (a file's base name as a default name) keep up to this
// many, so that no name can make drawing or matching costly.
inline constexpr size_t kMaxStoredNameCharacters = 256;
// The name cut at kMaxStoredNameCharacters UTF-8 characters; the text itself
// when it is within the limit. Box names and the link sources that name them
// are cut alike, so links keep their boxes.
std::string boundedStoredName(const std::string& name);

// The children of a `box` element every reader starts from.
struct StoredBox {
    std::string nombre;
    // As stored (the kind is chosen on this text); toForwardSlashes for setup.
    std::string directory;
    // Centre, whole graph units (childCoordinate).
    int32_t x = 0;
    int32_t y = 0;
    // Empty when missing.
    std::string uid;
    // Nothing when the element is missing.
    std::optional<bool> onoff;
    std::optional<bool> bypass;
    std::optional<bool> tooutput;
    bool hasNombre = false;
    bool hasDirectory = false;
};
StoredBox readStoredBox(const ofXml& box);
// Lets go of what a box has read of its element, every child but its links
// (which are read once every box is made): a drawing's parsed form can be
// most of a file, and is freed before the next box is read.
void releaseReadElements(const ofXml& box);

// The box kind a composition or preset file gives a stored directory, by the
// first test that holds, in this order: the extension is "frag" (shader); an image
// extension png, jpg, jpeg or gif in any case; a video extension; contains
// "kinect2", "pointercloud", "camdepth", "cam", "ndiReceiver",
// "spoutReceiver", the extension "xml" (preset), "framedifference", "paint";
// extensions are those of the path with its "." and ".." steps resolved. Nothing when
// no test holds. The box factory of the canvas tests in another order.
std::optional<BoxKind> storedBoxKind(const std::string& directory);

// The boxes of one list by nombre, for linking: per name the last box of the
// list that carries it and the one before that (so that a box whose own name
// is asked for still finds an earlier namesake). Built once per list, so that
// linking stays linear in boxes plus links. The boxes must outlive it.
struct StoredBoxNames {
    std::unordered_map<std::string, std::pair<RKbox*, RKbox*>> lastTwo;
};
StoredBoxNames indexStoredBoxNames(const std::vector<RKbox*>& list);

// Links the inputs of `target` as the box element's `fboslinks` names them:
// for each child, the first input of `target` with the child's element name is
// linked to the box of the indexed list whose nombre equals the child's text;
// among several such boxes the last in list order wins, and `target` never
// feeds itself. Links naming no input or no box are ignored. With `trace`,
// prints one line "LINK FBO <source> -> <target> <input>" for every link made.
void linkStoredInputs(const ofXml& box, RKbox& target, const StoredBoxNames& names, bool trace);

// ---- Compositions ----

// A new document: `activerender` then one `box` per non-null box in list order
// (Composition flavour). Preset boxes write their element only; their own
// files are written by their savePreset.
ofXml writeCompositionXml(const std::vector<RKbox*>& boxes, int32_t activeRender);
// The same as the text of the file at `path`, built and printed box by box
// (CompositionText): the same bytes as the document's text.
CompositionText writeCompositionText(const std::string& path, const std::vector<RKbox*>& boxes,
                                     int32_t activeRender);
// The clipboard text of the given boxes (null entries skipped): the
// declaration line, `activerender` 0 and one `box` per box (Clipboard
// flavour), with tab indentation.
std::string writeClipboardXml(const std::vector<RKbox*>& boxes);

// Makes an empty box of a kind; null when the kind cannot be made.
using BoxMaker = std::function<RKbox*(BoxKind)>;

// The boxes a composition document describes, not yet in any graph.
struct CompositionContent {
    // New boxes in file order; owned by the caller.
    std::vector<RKbox*> boxes;
    // `activerender` clamped to the boxes (0 when there is none).
    int32_t activeRender = 0;
};
// Whether a parsed document is a composition: one holding an `activerender`
// or a `box` element at its top level. Any other well-formed XML (a settings
// file, a file wrapped in a root element) is not, and loading refuses it. A
// composition written without boxes still has its `activerender`.
bool isCompositionDocument(const ofXml& document);

// Builds the boxes of the top-level `box` elements of a parsed composition
// (elements inside a wrapping element are not read). Each box is made by
// `makeBox` for its storedBoxKind (an element with no kind is skipped with the
// warning "skipping box '<nombre>' with unsupported directory '<directory>'",
// module "RKboxgroup"), set up with its directory and stored name (not made
// unique), placed, switched as stored (on when `onoff` is missing), given the
// stored uid when not empty, its parameters by name then position, its kind's
// own elements, a Spout reload, and for a preset the exposures the
// composition adds; then the links are made among the new boxes. A preset
// whose directory would make its file land outside the data folder is given a
// fresh group path (confinePresetDirectory). Prints the console lines of a
// load (a row of asterisks, "COMIENZA LINKS DE LOS FBO ", the link trace,
// "TERMINA LINKS DE LOS FBO "). Uids are not repaired here.
CompositionContent readCompositionXml(const ofXml& document, const BoxMaker& makeBox);

// ---- Preset paths ----

// The file a preset directory names: the text unchanged, relative paths taken
// against the data folder.
std::string presetFilePath(const std::string& directory);
// Whether a path stays inside the data folder: relative (no leading "/" or "\",
// no drive letter) and without a ".." component. "" counts as inside.
bool isInsideDataFolder(const std::string& path);
// A fresh group file path, "data/groups/group_" + the local time as
// "%Y-%m-%d-%H-%M-%S-%i" + ".xml"; when `taken` answers true for it (or the
// file exists), "-2", "-3", ... is added before ".xml" until it is free.
std::string makeGroupPresetPath(const std::function<bool(const std::string&)>& taken = {});
// `directory` itself when it is inside the data folder; otherwise a fresh
// group path, with a warning under `module` saying which path was refused.
std::string confinePresetDirectory(const std::string& directory, const std::string& module,
                                   const std::function<bool(const std::string&)>& taken = {});
