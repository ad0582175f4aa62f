#pragma once
// Where the self-test and the UI capture may write: only inside uishots/ of
// the data folder, as the file system really lays it out. A link (the folder
// itself, a folder on its way, or a file inside it) that leads elsewhere would
// let a run overwrite the user's compositions, settings or palette, so such a
// folder is refused before anything is written.

#include <string>

// Empty when `folder` (an absolute path, which need not exist yet) resolves,
// links followed, to data/uishots/ or a folder below it, and no link inside
// it leads out of it; otherwise why not, as words that follow the folder's
// path in a log line ("leads to /home/me/savefiles, outside .../uishots/").
std::string fixtureFolderProblem(const std::string& folder);
