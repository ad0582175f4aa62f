#pragma once
// How an incoming OSC address names a box, a parameter or a composition.

#include <optional>
#include <string>

// "/Blur1/amount" -> box "Blur1", last "amount". The box part is the text
// between the first "/" and the last one ("/a/b/c" -> "a/b"); an address with
// one leading "/" is all box part; an address without "/" is both parts.
struct OscAddressParts {
    std::string boxPart;
    std::string lastPart;
};
OscAddressParts splitOscAddress(const std::string& address);

// The composition an address asks to load: "/load" followed by a file name
// gives "savefiles/" + the name. Only that address form loads, and the name
// must stay inside the savefiles folder: it may name a file in a subfolder,
// but empty names, absolute paths, drive names, backslashes, "." and ".."
// steps, and names that lead outside once links are resolved are refused
// (nullopt).
std::optional<std::string> oscLoadPath(const std::string& address);
