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

// True while an abandoned stream is still open. Its close cannot be told apart
// from a close that will never end, so JACK stays unused in this process for
// as long as it lasts: sound over JACK may not come back until a restart, but
// the program never blocks.
bool jackCloseInFlight();
