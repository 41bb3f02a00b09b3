// A watchdog on the window's event loop: a 5 ms timer that records, from its start to
// Stop(), the longest time between two of its ticks, and how much of such a time the
// window's thread spent working (its CPU time). A command that keeps the window
// answering lets the timer tick all the while (its long work runs off the window's
// thread); work done on the window's thread shows as a gap that is busy. On a loaded
// machine other programs also keep the thread from running, which makes a gap too, but
// not a busy one.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <ctime>

class EventLoopWatchdog {
public:
    EventLoopWatchdog() {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
        FClock.start();
        FLastBusy = ThreadCpuMs();
        FTimer.start();
    }
    // The gap up to now counts too: the end of a command may be where it stalls.
    void Stop() {
        Tick();
        FTimer.stop();
    }
    qint64 LongestGapMs() const { return FLongest; }
    // The most CPU time the window's thread spent between two ticks.
    qint64 LongestBusyGapMs() const { return FLongestBusy; }

private:
    static qint64 ThreadCpuMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }
    void Tick() {
        const qint64 now = FClock.elapsed(), busy = ThreadCpuMs();
        FLongest = std::max(FLongest, now - FLast);
        FLongestBusy = std::max(FLongestBusy, busy - FLastBusy);
        FLast = now;
        FLastBusy = busy;
    }
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    qint64 FLastBusy = 0;
    qint64 FLongest = 0;
    qint64 FLongestBusy = 0;
};
