/*
 * Runs chooseRenderBackend through a table of platforms and settings and compares both its answer
 * and how it got there. Each row gives the five inputs, the result of a pretend display probe, the
 * expected backend and whether the probe may be asked at all. The probe is a callback that counts
 * its calls, so a row fails when the right backend was chosen but the display was asked
 * needlessly, or not asked when it should have been.
 */
#include "app/render_backend.h"

#include <QtTest>

Q_DECLARE_METATYPE(RenderBackend)

class TstRenderBackend : public QObject {
    Q_OBJECT

private slots:
    void choice_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QByteArray>("quickBackend");
        QTest::addColumn<QByteArray>("rhiBackend");
        QTest::addColumn<QByteArray>("softwareGl");
        QTest::addColumn<QByteArray>("galliumDriver");
        QTest::addColumn<bool>("gpu");
        QTest::addColumn<RenderBackend>("expected");
        QTest::addColumn<bool>("asksDisplay");
        const QByteArray none;
        const auto sw = RenderBackend::Software;
        const auto def = RenderBackend::Default;
        QTest::newRow("X11 on a GPU") << "xcb" << none << none << none << none << true << def << true;
        QTest::newRow("X11 without (Xvfb, VM)") << "xcb" << none << none << none << none << false << sw << true;
        QTest::newRow("Wayland on a GPU") << "wayland" << none << none << none << none << true << def << true;
        QTest::newRow("Wayland EGL without") << "wayland-egl" << none << none << none << none << false << sw << true;
        // The probe would report a GPU, yet software is expected and the probe isn't asked: this
        // setting decides alone. With "0" in the next row the decision goes back to the probe.
        QTest::newRow("Mesa told to rasterise")
            << "xcb" << none << none << QByteArray("1") << none << true << sw << false;
        QTest::newRow("Mesa told not to") << "xcb" << none << none << QByteArray("0") << none << true << def << true;
        QTest::newRow("gallium llvmpipe")
            << "xcb" << none << none << none << QByteArray("llvmpipe") << true << sw << false;
        QTest::newRow("gallium hardware driver")
            << "xcb" << none << none << none << QByteArray("radeonsi") << true << def << true;
        // the user's choice wins, whatever the display
        QTest::newRow("user chose the default renderer")
            << "xcb" << QByteArray("rhi") << none << none << none << false << def << false;
        // A choice of software also gives Default, not Software: once the user has chosen, the
        // function doesn't pick a backend of its own.
        QTest::newRow("user chose software")
            << "xcb" << QByteArray("software") << none << none << none << true << def << false;
        // The setting "1" that forces software above loses to the user's RHI backend here, which
        // fixes the order of precedence.
        QTest::newRow("user chose an RHI backend")
            << "xcb" << none << QByteArray("vulkan") << QByteArray("1") << none << false << def << false;
        // The probe would say there is no GPU, but on this platform it isn't asked, so its answer
        // must not matter.
        QTest::newRow("macOS draws with Metal") << "cocoa" << none << none << none << none << false << def << false;
        QTest::newRow("offscreen draws in software already")
            << "offscreen" << none << none << none << none << false << def << false;
    }
    void choice() {
        QFETCH(QString, platform);
        QFETCH(QByteArray, quickBackend);
        QFETCH(QByteArray, rhiBackend);
        QFETCH(QByteArray, softwareGl);
        QFETCH(QByteArray, galliumDriver);
        QFETCH(bool, gpu);
        QFETCH(RenderBackend, expected);
        QFETCH(bool, asksDisplay);
        int asked = 0;
        const RenderBackend chosen =
            chooseRenderBackend({platform, quickBackend, rhiBackend, softwareGl, galliumDriver}, [&] {
                ++asked;
                return gpu;
            });
        QCOMPARE(chosen, expected);
        // Exactly one call where the display decides, so asking twice fails as well.
        QCOMPARE(asked, asksDisplay ? 1 : 0);
    }
};

QTEST_MAIN(TstRenderBackend)
#include "tst_render_backend.moc"
