#pragma once
// OSC datagrams to and from messages, without sockets, so that the receiver,
// the sender, the tests and the fuzz targets share one reader and one writer.
// Every size inside a datagram comes from whoever sent it; nothing here reads
// outside the bytes it is given.

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/osc.h"

// Bundles nested deeper than this are dropped (with their contents).
constexpr int kOscMaxBundleDepth = 8;

// Reads one datagram as the receiver gets it: a message, or a bundle of
// messages and bundles. Calls `onMessage` for every well-formed message, in
// the order they appear; time tags are ignored (everything is delivered at
// once). A malformed message is skipped; a bundle is read up to its first
// element whose size does not fit. Returns the number of malformed parts met,
// 0 for a clean datagram. Any thread.
size_t ofxOscReadPacket(const void* data, size_t size, const std::function<void(ofxOscMessage&&)>& onMessage);

// The datagram of one message; empty when the message cannot be encoded (an
// address that does not start with '/').
std::vector<char> ofxOscWriteMessage(const ofxOscMessage& message);
