#pragma once
// The application's OSC path, run once a frame on the main thread: the queued
// messages go to the canvas (and an "/load<name>" address loads a composition
// from savefiles/), then every parameter is broadcast.

#include <functional>
#include <string>
#include <vector>

#include "platform/osc.h"

class RKboxgroup;

// (Re)starts the receiver listening on every interface ("0.0.0.0") at port.
// False (and a log line) when the port cannot be opened.
bool startOscReceiver(ofxOscReceiver& receiver, int port);

// Takes every waiting message of the receiver, oldest first. Argument 0 is
// read as a float (0 when missing or not a number); a value that is not
// finite or beyond the float range is not applied (a log line says so).
// A load address within savefiles/ is handed to `openComposition`. Answers
// the number of messages taken.
int dispatchOscMessages(ofxOscReceiver& receiver, RKboxgroup& canvas,
                        const std::function<void(const std::string& path)>& openComposition);

// The broadcast of one frame. Mode 1: for every root box and each of its
// parameters in order, "<box>/<param>". Mode 2: for each parameter i of the
// selected root box, "v<i>". The argument is the value as a float for a float
// parameter, the state as a boolean for a toggle. No leading "/".
std::vector<ofxOscMessage> makeOscBroadcast(const RKboxgroup& canvas, bool mode1, bool mode2);

// Sends the broadcast when the sender has a destination (a host and a port
// above 0); each message on its own datagram, never waiting on the socket.
// Answers the number of messages sent.
int sendOscBroadcast(ofxOscSender& sender, const RKboxgroup& canvas, bool mode1, bool mode2);
