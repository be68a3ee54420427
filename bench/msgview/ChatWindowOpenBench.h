// Opening the group chat window with 1,000 unread messages beside the one-to-one chat window with
// the same 1,000 messages (benchmarks "group/open1000" and "chat/open1000").
#pragma once

void RegisterChatWindowOpenBenchmarks();
