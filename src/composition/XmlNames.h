#pragma once
// Which texts may stand as XML element names. Compositions store some names as
// element names (an input port's uniform name names its element in the box's
// links), so a name that fails this test must never be written as one: the
// file would not parse again.

#include <string_view>

// True when `name` is a non-empty XML 1.0 name without a colon (an NCName), in
// UTF-8: it starts with a letter, "_" or another name-start character and goes
// on with letters, digits, "-", ".", "_" or other name characters. Blanks,
// brackets, a leading digit or invalid UTF-8 make it false. Any thread.
bool isValidXmlName(std::string_view name);
