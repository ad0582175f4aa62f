#pragma once
// Which files boxes show by their kind.

#include <string>

// The lower-cased extension is one of "png", "jpg", "jpeg", "gif".
bool isPicturePath(const std::string& path);
// A file some box shows by its kind: a shader, a picture, a movie or a preset.
// A file a person chooses is one of these or nothing: the device keywords that
// also make boxes are words stored in compositions, not files, and a folder
// that happens to hold one ("paintings", "webcam") must not turn a text file
// into a device box.
bool isBoxFilePath(const std::string& path);
