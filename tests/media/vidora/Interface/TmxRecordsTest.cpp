/*
 * Checks that storing a configuration replaces a zero read rate with 500000 while keeping the
 * other fields and the window address, and that the notification base class refuses timers and
 * packets.
 */
#include "media/vidora/Interface/TmxNotify.h"
#include "media/vidora/Interface/TmxRecords.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(TmxRecords, StoredConfigGetsTheDefaultReadRateAndKeepsTheAddresses)
{
    TmxConfig in;
    std::memset(&in, 0, sizeof(in));
    int window = 0;
    in.window = &window;
    in.field[kTmxCfgVolume] = 80;
    TmxConfig out;
    TmxStoreConfig(&out, &in);
    EXPECT_EQ(out.field[kTmxCfgBitrate], 500000);
    EXPECT_EQ(out.field[kTmxCfgVolume], 80);
    EXPECT_EQ(out.window, &window);

    // A rate that is already set passes through: the default applies only to a zero field.
    in.field[kTmxCfgBitrate] = 64000;
    TmxStoreConfig(&out, &in);
    EXPECT_EQ(out.field[kTmxCfgBitrate], 64000);
}

TEST(TmxRecords, TheBaseNotificationsDoNothing)
{
    // The pointer starts null, so the check also shows that a refused timer leaves it null.
    TmxNotify notify;
    TmxTimer* timer = nullptr;
    EXPECT_FALSE(notify.CreateTimer(&timer, &notify));
    EXPECT_EQ(timer, nullptr);
    EXPECT_FALSE(notify.OnDemuxPacket(nullptr));
    EXPECT_EQ(notify.OnTime(), 0);
    EXPECT_EQ(TmxMediaTypeOf(kTmxAudioAmrNb), kTmxMediaAudio);
    EXPECT_EQ(TmxMediaTypeOf(kTmxVideoH264), kTmxMediaVideo);
}
