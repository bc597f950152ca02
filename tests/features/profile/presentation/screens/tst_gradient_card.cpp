#include "features/profile/presentation/screens/gradient_card.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtTest>

namespace {

// The card painted into a transparent picture of its size.
QImage paintCard(QSizeF size, qreal radius, QColor start, QColor end) {
    GradientCard card;
    card.setSize(size);
    card.setRadius(radius);
    card.setStartColor(start);
    card.setEndColor(end);
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    card.paint(&painter);
    return image;
}

bool near(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace

class TestGradientCard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    // On screen the card is its picture, drawn again for new colours and a new
    // size: never a stale or stretched copy of the last one.
    void windowShowsTheCurrentPicture() {
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(240, 120);
        GradientCard card(window.contentItem());
        card.setSize(QSizeF(200, 100));
        card.setRadius(16);
        card.setStartColor(QColor(0x0E, 0x14, 0x24));
        card.setEndColor(QColor(0x0E, 0x14, 0x24));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QImage shot = window.grabWindow();
        QVERIFY(near(shot.pixelColor(100, 50), QColor(0x0E, 0x14, 0x24)));
        QVERIFY(near(shot.pixelColor(1, 1), Qt::white)); // outside the rounded corner
        QVERIFY(near(shot.pixelColor(220, 50), Qt::white));

        card.setStartColor(QColor(0x20, 0xA0, 0x40));
        card.setEndColor(QColor(0x20, 0xA0, 0x40));
        shot = window.grabWindow();
        QVERIFY2(near(shot.pixelColor(100, 50), QColor(0x20, 0xA0, 0x40)), qPrintable(shot.pixelColor(100, 50).name()));

        card.setSize(QSizeF(120, 60));
        shot = window.grabWindow();
        QVERIFY(near(shot.pixelColor(60, 30), QColor(0x20, 0xA0, 0x40)));
        QVERIFY2(near(shot.pixelColor(160, 80), Qt::white), qPrintable(shot.pixelColor(160, 80).name()));
        QVERIFY(near(shot.pixelColor(119, 59), Qt::white)); // the new size's own corner

        card.setSize(QSizeF(0, 0));
        shot = window.grabWindow();
        QVERIFY(near(shot.pixelColor(60, 30), Qt::white));
    }

    // What lies at a point of the card: the rounded corners let the page through,
    // the gradient runs from the top-left corner to the bottom-right one.
    void pixels_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("expected");
        const QSizeF card(720, 104);
        const QColor start(0x0E, 0x14, 0x24), end(0x1B, 0x24, 0x40);
        const QColor middle((0x0E + 0x1B) / 2, (0x14 + 0x24) / 2, (0x24 + 0x40) / 2);
        QTest::newRow("outside the top-left curve") << card << 16.0 << QPoint(1, 1) << QColor(Qt::transparent);
        QTest::newRow("outside the bottom-right curve") << card << 16.0 << QPoint(718, 102) << QColor(Qt::transparent);
        QTest::newRow("inside, near the top-left corner") << card << 16.0 << QPoint(16, 2) << start;
        QTest::newRow("inside, near the bottom-right corner") << card << 16.0 << QPoint(703, 101) << end;
        // along the diagonal of a wide card the far top and bottom corners sit near the ends
        QTest::newRow("inside, near the top-right corner")
            << card << 16.0 << QPoint(703, 2) << QColor(0x1A, 0x23, 0x3E);
        QTest::newRow("inside, near the bottom-left corner")
            << card << 16.0 << QPoint(16, 101) << QColor(0x0E, 0x15, 0x25);
        QTest::newRow("the centre: half way") << card << 16.0 << QPoint(360, 52) << middle;
        QTest::newRow("no radius: the very corner") << card << 0.0 << QPoint(0, 0) << start;
        // a radius beyond half the height makes round ends, not a wrong shape
        QTest::newRow("radius too large: left end round") << card << 500.0 << QPoint(2, 10) << QColor(Qt::transparent);
        QTest::newRow("radius too large: middle filled") << card << 500.0 << QPoint(360, 1) << middle;
    }
    void pixels() {
        QFETCH(QSizeF, size);
        QFETCH(qreal, radius);
        QFETCH(QPoint, at);
        QFETCH(QColor, expected);
        const QImage image = paintCard(size, radius, QColor(0x0E, 0x14, 0x24), QColor(0x1B, 0x24, 0x40));
        const QColor seen = image.pixelColor(at);
        QVERIFY2(near(seen, expected, 4),
                 qPrintable(seen.name(QColor::HexArgb) + " against " + expected.name(QColor::HexArgb)));
    }

    // Nothing to paint on an empty item (and nothing breaks).
    void emptyPaintsNothing() {
        GradientCard card;
        card.setRadius(16);
        card.setStartColor(Qt::red);
        card.setEndColor(Qt::blue);
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        card.paint(&painter);
        painter.end();
        QCOMPARE(image.pixelColor(4, 4), QColor(Qt::transparent));
    }
};

QTEST_MAIN(TestGradientCard)
#include "tst_gradient_card.moc"
