// Compiled only so that the precompiled header of its level has a target to be built in.
