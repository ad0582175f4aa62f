#pragma once
// Sound streams whose JACK server went away while they ran. The sound library
// closes such a stream on a thread of its own, and on a dead server that close
// can block inside the JACK client library for good; while it does, opening
// any other JACK client in this process blocks too. So such a stream's object
// is never freed under that thread, and no JACK client is opened while one of
// them is still being closed.

#include <memory>

class RtAudio;

// For a JACK stream that stopped delivering: waits up to 3 s for the sound
// library's own close. When it has not closed by then, logs a warning under
// `module`, takes the object out of `audio` (it is never freed) and answers
// true; false when it closed, so that the caller may free it.
bool leaveToLibraryClose(std::unique_ptr<RtAudio>& audio, const char* module);

// True while an abandoned stream is still open. Its close cannot be told apart
// from a close that will never end, so JACK stays unused in this process for
// as long as it lasts: sound over JACK may not come back until a restart, but
// the program never blocks.
bool jackCloseInFlight();
