// The media engine as a shared library: the video and the audio library link this one copy, so
// that a video channel reaches the voice channels (and their audio hooks) of the same engine.
