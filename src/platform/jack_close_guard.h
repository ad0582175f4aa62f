#pragma once
// Sound streams whose JACK server went away while they ran. The sound library
// closes such a stream on a thread of its own, and on a dead server that close
// can block inside the JACK client library for good; while it does, opening
// any other JACK client in this process blocks too. So such a stream's object
// is never freed under that thread, and no JACK client is opened while one of
// them is still being closed.

class RtAudio;

// Hands a stream over to the sound library's own close; the object is never freed.
void abandonJackStream(RtAudio* audio);

// True while an abandoned stream may still be closing: the library stopped it
// (its close is under way) and it is still open. A stream the library never
// stopped (a server that is alive but stalled, so nothing is closing it)
// counts for 10 s only, so that sound can come back.
bool jackCloseInFlight();
