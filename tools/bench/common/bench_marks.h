#pragma once

// What the start-up bench reads from its helpers, one line each on stderr:
//   bench: first-frame <CLOCK_MONOTONIC seconds>
//   bench: peak-rss-kib <VmHWM>
// The monotonic clock is the one the runner reads before it starts the process.

#include <QFile>
#include <QQuickWindow>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>

namespace bench {

inline double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Peak resident set size of this process so far, in KiB (0 when unreadable).
inline long peakRssKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Prints the first-frame line when the window's first frame has been swapped,
// then calls `then` on the window's (GUI) thread. frameSwapped comes from the
// render thread with the threaded loop, so the time is taken right there.
inline void markFirstFrame(QQuickWindow *window, std::function<void()> then = {}) {
    auto seen = std::make_shared<std::atomic_bool>(false);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [window, seen, then] {
            if (seen->exchange(true)) return;
            std::fprintf(stderr, "bench: first-frame %.6f\n", monotonicSeconds());
            std::fflush(stderr);
            if (then) QMetaObject::invokeMethod(window, then, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

inline void printPeakRss() {
    std::fprintf(stderr, "bench: peak-rss-kib %ld\n", peakRssKib());
    std::fflush(stderr);
}

} // namespace bench
