#pragma once
// The application object: owns every long-lived object of the tool and runs
// start-up, the frame loop and shutdown.

#include <memory>

#include "platform/of.h"

class ofApp : public ofBaseApp {
public:
    void setup() override;
    void update() override;
    void draw() override;
    void exit() override;
    void exit(ofEventArgs& args) override;
    void windowResized(int w, int h) override;

    // Ends the application once: a second call does nothing.
    void shutdown();

    // Set by main; output windows share its GL context.
    std::shared_ptr<ofAppBaseWindow> mainWindow;

private:
    bool shutdownDone = false;
};
