#pragma once

// What the start-up bench reads from its helpers, one line each on stderr:
//   bench: first-frame <CLOCK_MONOTONIC seconds>
//   bench: peak-rss-kib <VmHWM>
//   bench: window <label> wall_ms=.. cpu_ms=.. frames=.. timers=.. [sources]
// The monotonic clock is the one the runner reads before it starts the process.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QQuickWindow>
#include <QTimer>
#include <QTimerEvent>

#include <sys/resource.h>

#include <algorithm>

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

// CPU time of the whole process (every thread, user and system), in seconds.
inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"), 0 when unreadable.
inline long statusKib(const QByteArray &field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Frames the window presented, counted from the render thread.
class FrameCounter {
public:
    explicit FrameCounter(QQuickWindow *window) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [this] { ++m_frames; }, Qt::DirectConnection);
    }
    int frames() const { return m_frames.load(); }

private:
    std::atomic_int m_frames{0};
};

// Timer events delivered on the GUI thread, by receiver ("QTimer(parent type)"),
// except those of `ignored` (the bench's own clock).
class TimerTally : public QObject {
public:
    explicit TimerTally(const QObject *ignored = nullptr) : m_ignored(ignored) { qApp->installEventFilter(this); }
    void reset() {
        m_count = 0;
        m_by.clear();
    }
    int count() const { return m_count; }
    QByteArray sources() const {
        QList<QPair<int, QByteArray>> list;
        for (auto it = m_by.cbegin(); it != m_by.cend(); ++it) list.append({it.value(), it.key()});
        std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QByteArray out;
        for (const auto &[n, name] : list) out += (out.isEmpty() ? "" : ",") + name + '=' + QByteArray::number(n);
        return out;
    }
    void setIgnored(const QObject *ignored) { m_ignored = ignored; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Timer && watched != m_ignored) {
            ++m_count;
            QByteArray name = watched->metaObject()->className();
            if (!watched->objectName().isEmpty()) name += '#' + watched->objectName().toUtf8();
            if (watched->parent()) name += '(' + QByteArray(watched->parent()->metaObject()->className()) + ')';
            ++m_by[name];
        }
        return false;
    }

private:
    const QObject *m_ignored;
    int m_count = 0;
    QHash<QByteArray, int> m_by;
};

// Lets the event loop run for `ms` and prints what the process spent meanwhile:
//   bench: window <label> wall_ms=.. cpu_ms=.. frames=.. timers=.. sources=..
inline void measureWindow(const char *label, int ms, const FrameCounter &frames, TimerTally &timers) {
    QTimer clock;
    clock.setSingleShot(true);
    timers.setIgnored(&clock);
    QEventLoop loop;
    QObject::connect(&clock, &QTimer::timeout, &loop, &QEventLoop::quit);
    const int frames0 = frames.frames();
    timers.reset();
    QElapsedTimer wall;
    const double cpu0 = cpuSeconds();
    wall.start();
    clock.start(ms);
    loop.exec();
    const double cpu = cpuSeconds() - cpu0;
    std::fprintf(stderr, "bench: window %s wall_ms=%lld cpu_ms=%.1f frames=%d timers=%d sources=%s\n", label,
                 wall.elapsed(), cpu * 1000, frames.frames() - frames0, timers.count(),
                 timers.sources().isEmpty() ? "-" : timers.sources().constData());
    std::fflush(stderr);
}

inline void printPeakRss() {
    std::fprintf(stderr, "bench: peak-rss-kib %ld\n", peakRssKib());
    std::fflush(stderr);
}

} // namespace bench
