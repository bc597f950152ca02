#pragma once

#include <QAbstractAnimation>

#include <chrono>

// The animation clock of the process, moved by the test: every advance() is
// one frame of a fixed length, however slowly a loaded machine runs, so a test
// can check an animation frame by frame. Installed for its lifetime; it
// replaces Qt's own timer-driven clock (not a render loop's own driver: create
// it before the first window that brings one).
class SteppedAnimationClock : public QAnimationDriver {
public:
    explicit SteppedAnimationClock(std::chrono::milliseconds frame) : m_frameMs(frame.count()) { install(); }
    ~SteppedAnimationClock() override { uninstall(); }

    void advance() override {
        if (!isRunning()) return; // no animation is running: nothing to move
        m_elapsedMs += m_frameMs;
        advanceAnimation();
    }
    qint64 elapsed() const override { return m_elapsedMs; }
    qint64 frameMs() const { return m_frameMs; }

protected:
    // Qt adds this clock's time to where its own stopped; counting from zero
    // on every start keeps the animations' time continuous.
    void start() override {
        m_elapsedMs = 0;
        QAnimationDriver::start();
    }

private:
    qint64 m_frameMs;
    qint64 m_elapsedMs = 0;
};
