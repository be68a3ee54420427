// Message ids of the feed-and-settings worker's settings requests and their results, and the
// sequence id every result carries.
#pragma once

#include <QtCore/QtGlobal>

constexpr qint32 kMsgOseSetShortMessageDnd = 0x901A;
constexpr qint32 kMsgOseQueryFilterRule = 0x901B;
constexpr qint32 kMsgOseSetOffLineMsgPolicy = 0x901C;
constexpr qint32 kMsgOseQueryOffLineMsgPolicy = 0x901D;
constexpr qint32 kMsgOseSetCommonConfig = 0x901E;
constexpr qint32 kMsgOseQueryCommonConfig = 0x901F;
constexpr qint32 kMsgOseQuerySyncUploadTask = 0xB000;
constexpr qint32 kMsgOseSetBlackList = 0xB001;
constexpr qint32 kMsgOseGetBlackList = 0xB002;

constexpr qint32 kOseResultSeqId = 1001;
