// The scripted fake engine as a shared library: the test build of the video library and its tests
// share this one copy of the fake's state.
