// The scripted mixer for tests (library mixer_fake, shared so that a test and the library it
// loads see one state): cards with the controls the test gives, and a record of the calls.
#pragma once

#include <string>
#include <vector>

namespace mixerfake {

struct Card
{
    bool master = true;                  // a master playback volume
    bool wave = true;                    // a wave output ("PCM") playback volume
    std::vector<int> masterPercent{50};  // per channel
    std::vector<int> wavePercent{50};
    int boost = 0;  // -1: no microphone boost control; else its state 0 or 1
};

// No cards, no calls (the state of a machine without sound hardware).
void reset();
void setCards(const std::vector<Card>& cards);
std::vector<Card> cards();
// Each call as text, e.g. "findCard(1,0)", "open(0)", "playerVolume", "setRecorderBoost(1)",
// "close(0)".
std::vector<std::string> calls();
// Mixers opened and not closed yet.
int openMixers();

}  // namespace mixerfake
