// Hands friends' summary changes on at a bounded rate: the first change after a quiet period goes
// on at once, and what comes within the next period is kept, the newest summary of each friend,
// and handed on together when the period ends. A friend list that follows every presence would
// otherwise redo its row (texts, picture, sort key) and repaint for every one of a flood of
// notices; with this it does so a few times a second at most, and ends on the newest state.
// GUI thread only.
#pragma once

#include "client/logic/Friend/FriendRecords.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <functional>

class SummaryThrottle : public QObject
{
public:
    using Apply = std::function<void(const QString& userID, const CFriendSummary& summary)>;
    // The period of every view that follows friends' summaries: a flood of presences redraws each
    // of them four times a second at most.
    static constexpr int kViewPeriodMs = 250;
    SummaryThrottle(Apply apply, int periodMs, QObject* parent = nullptr);

    void Change(const QString& userID, const CFriendSummary& summary);
    // Hands on what is kept now (say, before the rows are read).
    void Flush();
    int Pending() const { return m_pending.size(); }

private:
    void PeriodEnded();

    Apply m_apply;
    QTimer m_period;
    QMap<QString, CFriendSummary> m_pending;
};
