#include "app/ofApp.h"

void ofApp::setup() {
    ofSetEscapeQuitsApp(false);
    ofLogNotice() << "GL renderer: " << ofGetGLRenderer();
    ofLogNotice() << "GL vendor: " << ofGetGLVendor();
    ofLogNotice() << "GL version: " << ofGetGLVersion();
    ofSetVerticalSync(false);

    // Three quarters of the screen, centred.
    const int screenW = ofGetScreenWidth();
    const int screenH = ofGetScreenHeight();
    const int w = (screenW * 3) / 4;
    const int h = (screenH * 3) / 4;
    ofSetWindowShape(w, h);
    ofSetWindowPosition(screenW / 2 - w / 2, screenH / 2 - h / 2);

    ofBackground(0, 0, 0, 255);
    ofSetFrameRate(60);
    ofSetWindowTitle("Morvane");
}

void ofApp::update() {}

void ofApp::draw() {}

void ofApp::exit() { shutdown(); }

void ofApp::exit(ofEventArgs&) { shutdown(); }

void ofApp::windowResized(int, int) {}

void ofApp::shutdown() {
    if (shutdownDone) return;
    shutdownDone = true;
}
