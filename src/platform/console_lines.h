#pragma once
// Console lines printed as one block (the plain diagnostics of platform/log.h).

#include <functional>
#include <string>
#include <vector>

// Several lines, as ofConsole prints them one by one (to the console sink when
// one is installed), under one lock and with one flush of standard output:
// long traces cost far less.
void ofConsoleLines(const std::vector<std::reference_wrapper<const std::string>>& lines);
