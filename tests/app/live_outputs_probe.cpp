// Prints where the LIVE OUTPUTS section of the SETTINGS screen puts its
// controls for a window width, measured with the program's own layout and UI
// font, as shell assignments of window-relative centres (NAME_X, NAME_Y) and,
// for the wall canvas, its rectangle. The end-to-end scripts click there
// instead of repeating the layout's figures.
//
//   live_outputs_probe <data folder> <window width> <outputs> <tab: 0 OUTPUTS, 1 WALL> [render width height]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/ofApp.h"
#include "screens/LiveOutputsLayout.h"
#include "screens/SettingsLayout.h"

namespace {

void centre(const char* name, const ofRectangle& r) {
    std::printf("%s_X=%d\n%s_Y=%d\n", name, int(r.getCenter().x), name, int(r.getCenter().y));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: live_outputs_probe <data folder> <window width> <outputs> <tab> [render w h]\n");
        return 2;
    }
    ofSetDataPathRoot(argv[1]);
    ofTrueTypeFont font;
    if (!font.load(ofApp::kUiFontFile, ofApp::kUiFontSize, true, false, false, 0.0f, 0)) {
        std::fprintf(stderr, "live_outputs_probe: no UI font in %s\n", argv[1]);
        return 1;
    }
    LiveOutputsLayoutState st;
    st.windowWidth = std::strtof(argv[2], nullptr);
    st.labelColumnWidth = settingsColumnWidth(widestSettingsLabel(font));
    st.outputCount = std::atoi(argv[3]);
    st.tab = std::atoi(argv[4]) == 1 ? 1 : 0;
    for (size_t i = 0; i < 2; ++i) st.tabLabelWidths[i] = font.stringWidth(kLiveOutputsTabLabels[i]);
    if (argc >= 7) {
        st.renderWidth = std::strtof(argv[5], nullptr);
        st.renderHeight = std::strtof(argv[6], nullptr);
    }
    const LiveOutputsLayout l = computeLiveOutputsLayout(st);
    centre("TAB_OUTPUTS", l.tabRects[0]);
    centre("TAB_WALL", l.tabRects[1]);
    centre("ADD", l.addRect);
    centre("REMOVE", l.removeRect);
    for (size_t k = 0; k < l.rowRects.size(); ++k) centre(("ROW" + std::to_string(k)).c_str(), l.rowRects[k]);
    if (st.tab == 0) {
        centre("ENABLED", l.enabledRect);
        centre("WIDTH", l.widthRect);
        centre("HEIGHT", l.heightRect);
    } else {
        centre("TILED", l.tiledRect);
        centre("MODE", l.modeRect);
        for (size_t k = 2; k < l.fieldRects.size(); ++k) {
            centre(("FIELD" + std::to_string(k)).c_str(), l.fieldRects[k]);
        }
        std::printf("CANVAS_L=%d\nCANVAS_T=%d\nCANVAS_W=%d\nCANVAS_H=%d\n", int(l.canvasRect.x), int(l.canvasRect.y),
                    int(l.canvasRect.width), int(l.canvasRect.height));
    }
    return 0;
}
