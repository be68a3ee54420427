// The system mixer over ALSA as the audio library uses it. On a machine without sound cards (the
// CI machines) every device answers "no card", clearly and at once; with cards, their mixers open
// and read without failing the caller.
#include "platform/mixer/Mixer.h"

#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

namespace {

bool anyCard()
{
    int card = -1;
    return snd_card_next(&card) >= 0 && card >= 0;
}

TEST(SystemMixer, DevicesWithoutACardAnswerNoCard)
{
    int card = 99;
    EXPECT_EQ(mixer::findCard(true, -1, &card), mixer::kNoCard);
    EXPECT_EQ(mixer::findCard(true, 1000, &card), mixer::kNoCard);
    EXPECT_EQ(mixer::findCard(false, 0, nullptr), mixer::kNoCard);
    EXPECT_STREQ(mixer::resultText(mixer::kNoCard), "no sound card serves the device");
    std::string error;
    EXPECT_EQ(mixer::openMixer(1000, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(mixer::playerVolume(nullptr, nullptr), mixer::kFailed);
    EXPECT_EQ(mixer::setRecorderBoost(nullptr, true), mixer::kFailed);
    if (!anyCard()) {
        EXPECT_EQ(mixer::findCard(true, 0, &card), mixer::kNoCard);
        EXPECT_EQ(mixer::findCard(false, 0, &card), mixer::kNoCard);
        return;
    }
    // A machine with sound hardware: the first card's mixer reads or says what it lacks.
    if (mixer::findCard(true, 0, &card) == mixer::kOk) {
        mixer::Mixer* m = mixer::openMixer(card, &error);
        ASSERT_NE(m, nullptr) << error;
        int percent = -1;
        const int r = mixer::playerVolume(m, &percent);
        EXPECT_TRUE(r == mixer::kOk || r == mixer::kNoControl);
        if (r == mixer::kOk) {
            EXPECT_GE(percent, 0);
            EXPECT_LE(percent, 100);
        }
        bool on = false;
        const int b = mixer::recorderBoost(m, &on);
        EXPECT_TRUE(b == mixer::kOk || b == mixer::kNoControl);
        mixer::closeMixer(m);
    }
}

}  // namespace
