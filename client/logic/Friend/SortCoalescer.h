// Runs one call once per event-loop turn however often it was asked for in that turn: the friend
// list asks for a re-sort on every presence change, and a burst of changes (the presences that
// arrive at login) costs one sort after the burst instead of one per change. Request queues the
// call behind the events already posted, so every change of the burst is in before it runs.
// GUI thread only.
#pragma once

#include <QtCore/QObject>

#include <functional>

class SortCoalescer : public QObject
{
public:
    explicit SortCoalescer(std::function<void()> call, QObject* parent = nullptr);

    // Asks for the call; it runs once at the next turn of the event loop.
    void Request();
    // Runs a requested call now (say, before the rows are read) instead of at the next turn.
    void Flush();
    bool IsPending() const { return m_bPending; }

private:
    std::function<void()> m_call;
    bool m_bPending = false;
};
