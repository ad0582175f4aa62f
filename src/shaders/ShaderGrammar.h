#pragma once
// The uniform grammar of .frag files: which uniform lines of a fragment shader
// become float parameters (sliders), toggle parameters or input ports of a
// shader box. These are line rules with substring tests and fixed columns, not
// a GLSL parser:
//
//   - a line counts only when its first seven characters are "uniform" (an
//     indented declaration is ignored) and it has no "@internal" anywhere;
//   - a line containing "float" anywhere is a float declaration: after the
//     "//" comment is cut and "=" and ";" are made to stand alone, a line of
//     exactly six words (uniform, type, NAME, =, VALUE, ;) takes VALUE as its
//     value, any other shape a random value in [0, 1); the name is the third
//     word. Audio uniform names give nothing; "scaleratio" and "scale_ratio"
//     range over 0.1..4 with default 1; an "@color" tag sets the colour channel
//     and group;
//   - else "sampler2DRect" names a port from column 22, "sampler2D" from column
//     18, "bool" a toggle (value false) from column 13, each up to the first
//     ";". Port names are trimmed of blanks; toggle names are kept as written;
//   - every other line is ignored.
//
// Pure logic; any thread.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "graph/BoxParameterList.h"

// What the grammar finds in one file's text, in line order.
struct FragmentUniforms {
    // Float and toggle parameters, in line order; the list's name is left empty.
    BoxParameterList parameters;
    // Input port names (sampler uniforms), in line order.
    std::vector<std::string> inputPorts;
};

// Draws one value in [0, 1) for a float declaration.
using UniformRandomSource = std::function<float()>;

// Applies the grammar to the text of a .frag file. Lines end at "\n" (a "\r"
// before it is dropped). `random` is called once for every float declaration,
// whether its value is used or not; empty means the platform's generator.
FragmentUniforms parseFragmentUniformText(std::string_view text, const UniformRandomSource& random = {});
