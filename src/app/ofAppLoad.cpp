// Opening compositions: the one step every way of opening one takes, and what
// happens to a session file that could not be read.
#include "app/ofApp.h"
#include "composition/CompositionFiles.h"
#include "platform/files.h"
#include "platform/log.h"

namespace {

// Seconds the notice of a composition that could not be read stays: it names
// where the file went, which a person may want to read whole.
constexpr float kUnreadableNoticeSeconds = 12.0f;

bool samePath(const std::string& a, const std::string& b) {
    return ofToDataPath(a, true) == ofToDataPath(b, true);
}

}  // namespace

bool ofApp::openComposition(const std::string& path, bool tellMissing) {
    CompositionLoadFailure failure;
    if (canvas.loadComposition(path, &failure)) {
        sessionPath = path;
        if (samePath(path, unreadableSessionFile)) unreadableSessionFile.clear();
        return true;
    }
    if (!failure.refused) {
        if (tellMissing) showNotice("Could not open " + ofToDataPath(path, true) + ": " + failure.why);
        return false;
    }
    std::string text = "Could not read " + path + ": " + failure.why;
    if (samePath(path, sessionPath)) {
        // The next quick save would write the graph over the file; what the
        // user made is kept beside it instead.
        const std::string aside = ofKeepUnreadableFileAside(path);
        if (!aside.empty()) {
            ofLogError("ofApp") << "composition '" << ofLogExcerpt(path) << "' could not be read; it is kept as '"
                                << ofLogExcerpt(aside) << "'";
            text += ". Kept as " + ofToDataPath(aside, true);
        } else {
            unreadableSessionFile = path;
            text += ". It could not be moved aside, so it is not saved over";
        }
    }
    showNotice(text, true, kUnreadableNoticeSeconds);
    return false;
}
