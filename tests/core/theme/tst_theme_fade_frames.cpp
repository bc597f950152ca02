// The cross-fade in a real window: how many frames the window shows during
// the 200 ms and how long the longest gap between two of them is (printed, not
// checked: a loaded machine may draw none of them in time); then, with the
// animation clock moved by the test, that every step of the fade reaches the
// window in a frame of its own.
#include "async_test.h"
#include "core/storage/storage_providers.h"
#include "core/theme/system_appearance.h"
#include "core/theme/theme_plugin.h"
#include "core/theme/theme_qml.h"
#include "memory_secure_store.h"
#include "stepped_animation_clock.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

using testing_support::waitUntil;
using namespace std::chrono_literals;

// Takes one QML page of themed cards through four phases in the same window: a plain animation as
// a baseline, a fade to dark in real time, a fade back to light on a stepped clock, and a run of
// instant switches. Each phase starts from the theme the previous one left, so their order
// matters. Frames are observed through frameSwapped. The real-time phases print their timings; the
// stepped phase checks the colour of every step, and the end checks that the theme and the page
// are light again.
class ThemeFadeFramesTest : public QObject {
    Q_OBJECT

private slots:
    void fadeKeepsFramesComing_data() {
        QTest::addColumn<int>("cards");
        QTest::newRow("a screen's worth (40 cards)") << 40;
        // 240 cards nearly fill the page: 16 columns take 16 * 76 + 15 * 4 = 1276 of 1280 px, and
        // 15 rows take 15 * 48 + 14 * 4 = 776 of 800 px.
        QTest::newRow("stress page (240 cards)") << 240;
    }

    void fadeKeepsFramesComing() {
        QFETCH(int, cards);
#ifdef VELTRIN_SANITIZED_BUILD
        if (cards > 40) QSKIP("under the sanitizers the stress page draws too slowly to count frames in 200 ms");
#endif
        auto store = std::make_shared<MemorySecureStore>();
        // Starting from a stored light mode makes the later switch to dark a real change, whatever
        // the machine itself is set to.
        store->values.insert(QStringLiteral("theme_mode"), QStringLiteral("light"));
        ProviderContainer container({ProviderContainer::overrideWith<SecureStore>(secureStoreProvider, store),
                                     ProviderContainer::overrideWith<SystemAppearance>(
                                         systemAppearanceProvider, std::make_shared<SystemAppearance>())});
        ThemeQml &theme = container.read(themeQmlProvider);
        QVERIFY(waitUntil([&] { return theme.isReady(); }));

        // Themed items: cards with text, an outline and a button each.
        QQuickView view;
        // Must come before the page is created, since the page imports Veltrin.Theme.
        installThemeQml(container, *view.engine());
        QQmlComponent component(view.engine());
        component.setData(R"(
            import QtQuick
            import Veltrin.Theme 1.0
            Rectangle {
                id: page
                width: 1280; height: 800
                color: Theme.components.pageBackground
                // The same window redrawn by a plain 200 ms animation, for comparison.
                property int cards: 0
                property real sweep: 0
                NumberAnimation on sweep { id: baselineRun; running: false; from: 0; to: 1; duration: 200 }
                function runBaseline() { baselineRun.start() }
                Rectangle { width: 1280 * page.sweep; height: 4; color: Theme.colors.tertiary }
                Grid {
                    columns: 16; spacing: 4
                    Repeater {
                        model: page.cards
                        Rectangle {
                            width: 76; height: 48; radius: Theme.components.cardRadius
                            color: Theme.components.cardColor
                            border.color: index % 2 ? Theme.components.inputOutlineRest : Theme.colors.outline
                            Rectangle { anchors.centerIn: parent; width: 40; height: 20; radius: 10
                                color: Theme.components.filledButtonBackground }
                            Text { text: "Aa " + index; color: Theme.palette.textPrimary; font: Theme.fonts.labelSmall }
                        }
                    }
                }
            }
        )",
                          QUrl(QStringLiteral("qrc:/fade_frames.qml")));
        // The card count is passed as an initial property, so it is set before creation completes.
        // A null result means the QML failed, and errorString() says why.
        std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("cards"), cards}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *page = qobject_cast<QQuickItem *>(root.get());
        QVERIFY(page);
        // Sets the visual parent only; root still owns the page and, being declared after the
        // view, is destroyed before it.
        page->setParentItem(view.contentItem());
        view.resize(1280, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Lets the frames of the first showing pass before anything is counted.
        QTest::qWait(300);

        QElapsedTimer clock;
        QList<qint64> frames;
        // With this as the context object the lambda runs in the test's thread, even if the signal
        // comes from a render thread, so the list needs no lock. Frames before clock.start() are
        // ignored because the clock is not yet valid.
        connect(&view, &QQuickWindow::frameSwapped, this, [&] {
            if (clock.isValid()) frames << clock.nsecsElapsed();
        });
        clock.start();
        QMetaObject::invokeMethod(page, "runBaseline");
        QVERIFY(waitUntil([&] { return page->property("sweep").toDouble() >= 1.0; }, 3s));
        const qint64 baselineNs = clock.nsecsElapsed();
        QTest::qWait(50);
        qInfo("plain animation: %.1f ms, %d frames shown (%.1f per second)", baselineNs / 1e6, int(frames.size()),
              frames.size() / (baselineNs / 1e9));
        frames.clear();
        clock.restart();
        theme.setMode(QStringLiteral("dark"));
        QVERIFY(waitUntil([&] { return !theme.isAnimating(); }, 3s));
        const qint64 fadeNs = clock.nsecsElapsed();
        QTest::qWait(50);

        // The time up to the first frame counts as a gap; with no frame at all, the whole fade is
        // the gap.
        qint64 longestGap = frames.isEmpty() ? fadeNs : frames.first();
        int inFade = 0;
        for (int i = 0; i < frames.size(); ++i) {
            if (frames[i] <= fadeNs) ++inFade;
            // A gap counts if it begins within the fade, even if it ends after it. With a 200 ms
            // fade and frames at 20, 50, 190 and 230 ms, three frames are in the fade and the
            // longest gap is 140 ms.
            if (i > 0 && frames[i - 1] <= fadeNs) longestGap = std::max(longestGap, frames[i] - frames[i - 1]);
        }
        qInfo("fade: %.1f ms, %d frames shown (%.1f per second), longest gap %.1f ms", fadeNs / 1e6, inFade,
              inFade / (fadeNs / 1e9), longestGap / 1e6);

        // Back to light, one 16 ms step at a time: each step is drawn in a
        // frame of its own, showing that step's colours.
        {
            SteppedAnimationClock stepped(16ms);
            // The theme's background is recorded together with the page colour at the same swap,
            // so the two can be compared even if the theme moves on later.
            struct Shown {
                double progress;
                QColor page;
                QColor theme;
            };
            QList<Shown> shown;
            // The handle is kept because the lambda refers to the list local to this block and has
            // to be disconnected before the block ends.
            const auto swaps = connect(&view, &QQuickWindow::frameSwapped, this, [&] {
                shown << Shown{theme.progress(), page->property("color").value<QColor>(),
                               QColor::fromRgba(theme.theme().palette.background)};
            });
            theme.setMode(QStringLiteral("light"));
            QVERIFY(theme.isAnimating());
            // The fade joins the clock from the event loop: step until it moves.
            QVERIFY(waitUntil(
                [&] {
                    stepped.advance();
                    return theme.progress() > 0.0;
                },
                5s));
            int steps = 1;
            for (;;) {
                // Exact equality of doubles works because the clock stands still during this wait:
                // the progress changes only when advance() is called.
                QVERIFY2(waitUntil([&] { return !shown.isEmpty() && shown.last().progress == theme.progress(); }, 10s),
                         qPrintable(
                             QStringLiteral("no frame shows step %1 (progress %2)").arg(steps).arg(theme.progress())));
                QCOMPARE(shown.last().page, shown.last().theme);
                // Left only after the colour check, so the final step is checked like the others.
                if (!theme.isAnimating()) break;
                // Ends the loop with a failure if the fade never finishes.
                QVERIFY2(steps < 100, qPrintable(QString::number(theme.progress())));
                stepped.advance();
                ++steps;
            }
            disconnect(swaps);
            QVERIFY(!theme.isAnimating());
            // 200 ms in 16 ms steps is 12.5, so about 13 steps are expected; requiring 10 leaves
            // room for how the fade joins the clock.
            QVERIFY2(steps >= 10, qPrintable(QString::number(steps)));
            QCOMPARE(shown.last().page, QColor::fromRgba(AppPalette::light.background));
        }

        // The fade's own share of a frame on the UI thread: interpolating,
        // publishing and re-evaluating every binding of the page.
        QElapsedTimer work;
        work.start();
        const int switches = 20;
        for (int i = 0; i < switches; ++i) {
            // Even rounds go dark and odd ones light, so from the light start every round is a
            // real change and the last one, i = 19, ends light. finishTransition() completes the
            // change at once instead of running the fade.
            theme.setDarkForPreview(i % 2 == 0);
            theme.finishTransition();
        }
        qInfo("one full theme update of the page on the UI thread: %.2f ms", work.nsecsElapsed() / 1e6 / switches);
        // Drops the preview so that the stored mode, light since the stepped fade, decides the
        // theme checked below.
        theme.clearPreview();
        theme.finishTransition();
        QCOMPARE(theme.theme(), AppTheme::light());
        QCOMPARE(page->property("color").value<QColor>(), QColor::fromRgba(AppPalette::light.background));
    }
};

QTEST_MAIN(ThemeFadeFramesTest)
#include "tst_theme_fade_frames.moc"
