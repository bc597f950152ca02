/*
 * Follows the round profile picture from raw pixels to the address a view shows: cropping to a
 * circle, serving images by revision, decoding, and choosing between the stored picture and the
 * user's address. The later tests sign a user in against a local HTTP server, wait until the
 * stored picture has been read, then put an AvatarPicture over the controller, the auth state and
 * a picture store. The source it gives carries the revision under which that store keeps the
 * image, so a test can go from address to revision to pixels. Plain red and blue pictures tell
 * which origin won.
 */
#include "app/app_fixture.h"
#include "signed_in_account_of.h"

#include "features/profile/application/avatar_controller.h"
#include "features/profile/presentation/avatar_picture.h"
#include "core/storage/token_storage.h"

#include <QCoroSignal>

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using testing_support::await;
using testing_support::waitUntil;

namespace {

// The buffer writes straight into bytes. PNG is lossless, so pure red is still exactly 255 after
// decoding, and the colour checks rely on that.
QByteArray pngOf(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage filled(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Left half red, right half blue.
QImage halves(int width, int height) {
    // A new QImage holds undefined pixels, so the loops must set every one. With width 300,
    // columns 0 to 149 turn red and 150 to 299 blue.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixelColor(x, y, x < width / 2 ? Qt::red : Qt::blue);
    return image;
}

// The path is a slash followed by the revision, as in "/7"; mid(1) drops the slash. Text that is
// not a number gives 0.
quint64 revisionOf(const QUrl &source) { return source.path().mid(1).toULongLong(); }

// A bare signal on a QObject, which is what qCoro() needs to suspend a coroutine until something
// happens.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// A keychain slow to give the stored picture: its reads wait for the gate.
class SlowAvatarStore : public MemorySecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        // Only the picture's key is held back; other reads pass straight through. The flag is
        // looked at once, before the wait, so a read that starts after open() does not hang on a
        // signal already sent.
        if (held && key == QLatin1String("avatar_image")) co_await qCoro(&gate, &Gate::opened);
        co_return co_await MemorySecureStore::read(key);
    }
    // The flag falls before the signal goes out: a resumed reader may read again at once, and with
    // the flag still up it would wait for a second signal.
    void open() {
        held = false;
        emit gate.opened();
    }

    Gate gate;
    bool held = true;
};

} // namespace

class AvatarPictureTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> signedIn(const QByteArray &user, const QByteArray &picture = {}) {
        // Session, stored picture and the /auth/me answer all have to be in place before settle(),
        // which restores the session from them. QVERIFY returns without a value and so cannot be
        // used in a function that returns one; qFatal stops the run instead.
        auto app = std::make_unique<AppFixture>();
        app->storeSession(user);
        if (!picture.isEmpty()) app->store->values.insert("avatar_image", QString::fromLatin1(picture.toBase64()));
        app->server.on("GET", "/auth/me", TestHttpServer::Answer::json(200, user));
        if (!app->settle()) qFatal("no restore");
        return app;
    }
    // Asks the account again on each call instead of keeping a reference, because a user update
    // may rebuild the holder.
    static AvatarController &avatarOf(AppFixture &app) { return *testing_support::accountOf(*app.container).avatar(); }
    static bool settled(AppFixture &app) {
        return waitUntil([&] { return !avatarOf(app).loading(); });
    }

private slots:
    void roundCutsTheCornersAndKeepsTheMiddle_data() {
        QTest::addColumn<QSize>("sourceSize");
        QTest::addColumn<int>("diameter");
        // The rows cover scaling in both directions and cropping on both axes. Of 300x100 only a
        // 100x100 square can fill the circle, so 200 columns have to go.
        QTest::newRow("square, scaled up") << QSize(10, 10) << 64;
        QTest::newRow("square, scaled down") << QSize(800, 800) << 90;
        QTest::newRow("wide") << QSize(300, 100) << 64;
        QTest::newRow("tall") << QSize(100, 300) << 64;
    }
    void roundCutsTheCornersAndKeepsTheMiddle() {
        QFETCH(QSize, sourceSize);
        QFETCH(int, diameter);
        const QImage round =
            AvatarImageProvider::round(filled(sourceSize.width(), sourceSize.height(), Qt::red), diameter);
        QCOMPARE(round.size(), QSize(diameter, diameter));
        // Valid pixels run from 0 to diameter - 1, so 63 for a diameter of 64.
        const int last = diameter - 1;
        for (const QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
            QCOMPARE(qAlpha(round.pixel(corner)), 0);
        // the whole circle is covered, edge midpoints included
        for (const QPoint inside : {QPoint(diameter / 2, diameter / 2), QPoint(diameter / 2, 2),
                                    QPoint(2, diameter / 2), QPoint(last - 2, diameter / 2)}) {
            // The points lie two pixels inside the rim, clear of a softened edge. A 300x100
            // picture fitted instead of cropped would be about 64x21 and leave (32, 2)
            // transparent, failing here.
            QCOMPARE(qAlpha(round.pixel(inside)), 255);
            QCOMPARE(QColor(round.pixel(inside)).red(), 255);
        }
    }

    void roundCropsAroundTheCentre() {
        // a wide picture loses its sides equally: the middle of the circle is
        // where the halves meet
        const QImage round = AvatarImageProvider::round(halves(300, 100), 64);
        // The centred square covers columns 100 to 199, so the colour border at 150 lands on x =
        // 32. The probes sit 12 pixels to either side, away from blended pixels. A crop from the
        // left edge would be red at both.
        QCOMPARE(QColor(round.pixel(20, 32)).red(), 255);
        QCOMPARE(QColor(round.pixel(44, 32)).blue(), 255);
    }

    void providerServesByRevisionAtTheRequestedSize_data() {
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<int>("diameter");
        // A default QSize is -1 by -1, which stands for no request.
        QTest::newRow("no size asked") << QSize() << int(AvatarImageProvider::defaultDiameter);
        QTest::newRow("square") << QSize(90, 90) << 90;
        QTest::newRow("uneven: the smaller side") << QSize(120, 90) << 90;
        // A side of 0 counts as not given. Taking the plain minimum would yield 0 here, while
        // 120x90 does take its smaller side, 90.
        QTest::newRow("width only") << QSize(96, 0) << 96;
    }
    void providerServesByRevisionAtTheRequestedSize() {
        QFETCH(QSize, requested);
        QFETCH(int, diameter);
        auto store = std::make_shared<AvatarPictureStore>();
        // The number put() returns, written in decimal, is the id the provider is asked for.
        const quint64 revision = store->put(filled(40, 40, Qt::green));
        AvatarImageProvider provider(store);
        QSize size;
        const QImage image = provider.requestImage(QString::number(revision), &size, requested);
        QCOMPARE(image.size(), QSize(diameter, diameter));
        QCOMPARE(size, image.size());
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }

    void providerHasNothingForAnUnknownOrRemovedRevision() {
        auto store = std::make_shared<AvatarPictureStore>();
        const quint64 revision = store->put(filled(40, 40, Qt::green));
        AvatarImageProvider provider(store);
        // Starts out valid, so the last check shows that a miss resets the size and does not just
        // leave it alone.
        QSize size(1, 1);
        QVERIFY(provider.requestImage(QStringLiteral("999"), &size, QSize(64, 64)).isNull());
        QVERIFY(provider.requestImage(QStringLiteral("garbage"), &size, QSize(64, 64)).isNull());
        store->remove(revision);
        QVERIFY(provider.requestImage(QString::number(revision), &size, QSize(64, 64)).isNull());
        QVERIFY(!size.isValid());
    }

    void decodeScalesLargePicturesDown() {
        // Scaling keeps the proportions: 2000x1000 is 2:1, so the longer side becomes maxSide and
        // the other half of it. The 40x30 picture is not enlarged, and bytes that cannot be
        // decoded give a null image.
        const QImage decoded = AvatarPicture::decode(pngOf(filled(2000, 1000, Qt::red)));
        QCOMPARE(decoded.size(), QSize(AvatarPicture::maxSide, AvatarPicture::maxSide / 2));
        QCOMPARE(AvatarPicture::decode(pngOf(filled(40, 30, Qt::red))).size(), QSize(40, 30));
        QVERIFY(AvatarPicture::decode(QByteArrayLiteral("not a picture")).isNull());
    }

    void pickedPictureKeepsItsRevisionAcrossRebuilds() {
        // Names under .invalid never resolve, so a picture that shows up here can only be the
        // stored one.
        auto app = signedIn(AppFixture::userJson("Kovács Anna", "anna@example.com", "https://cdn.invalid/a.png"),
                            pngOf(filled(8, 8, Qt::red)));
        QVERIFY(settled(*app));
        auto store = std::make_shared<AvatarPictureStore>();
        AvatarPicture picture(&avatarOf(*app), &app->auth(), store);
        QVERIFY(picture.expected());
        const QUrl first = picture.source();
        QCOMPARE(first.scheme(), QStringLiteral("image"));
        QCOMPARE(first.host(), QStringLiteral("avatar"));
        QCOMPARE(QColor(store->get(revisionOf(first)).pixel(4, 4)).red(), 255);

        // a user update rebuilds the avatar holder with the same bytes: the
        // views keep the same address (no new decode, nothing reloaded)
        QSignalSpy changed(&picture, &AvatarPicture::changed);
        await(app->auth().applyUser(User("u1", "Szabó Béla", "bela@example.com")));
        QVERIFY(waitUntil([&] { return !avatarOf(*app).loading(); }));
        QCOMPARE(picture.source(), first);
        QCOMPARE(changed.count(), 0);
        // the picked picture wins: the address of the user was never fetched
        QCOMPARE(app->requestCount("/a.png"), 0);
    }

    void aNewPictureGetsANewRevisionAndTheOldOneGoes() {
        auto app = signedIn(AppFixture::userJson(), pngOf(filled(8, 8, Qt::red)));
        QVERIFY(settled(*app));
        auto store = std::make_shared<AvatarPictureStore>();
        AvatarPicture picture(&avatarOf(*app), &app->auth(), store);
        const QUrl first = picture.source();
        // This writes to the store directly, unnoticed by the controller; build() below makes it
        // read again.
        app->store->values.insert("avatar_image", QString::fromLatin1(pngOf(filled(8, 8, Qt::blue)).toBase64()));
        await(avatarOf(*app).build());
        QVERIFY(picture.source() != first);
        // The replaced image must leave the store, or each new picture would add one more that no
        // address points to.
        QVERIFY(store->get(revisionOf(first)).isNull());
        QCOMPARE(QColor(store->get(revisionOf(picture.source())).pixel(4, 4)).blue(), 255);
    }

    void addressIsFetchedOncePerAddress() {
        // Declared before the signed-in app, so it is destroyed after it and the server outlives
        // whatever may still ask for the picture.
        AppFixture probe; // only for its server
        probe.server.on("GET", "/a.png", TestHttpServer::Answer::text(200, pngOf(filled(8, 8, Qt::blue)), "image/png"));
        const QString address = probe.server.url(QStringLiteral("/a.png")).toString();
        auto app = signedIn(AppFixture::userJson("Kovács Anna", "anna@example.com", address));
        QVERIFY(settled(*app));
        auto store = std::make_shared<AvatarPictureStore>();
        AvatarPicture picture(&avatarOf(*app), &app->auth(), store);
        QVERIFY(picture.expected());
        QVERIFY(waitUntil([&] { return !picture.source().isEmpty(); }));
        QCOMPARE(QColor(store->get(revisionOf(picture.source())).pixel(4, 4)).blue(), 255);
        const QUrl shown = picture.source();
        await(app->auth().applyUser(User("u1", "Szabó Béla", "bela@example.com", address)));
        QVERIFY(waitUntil([&] { return !avatarOf(*app).loading(); }));
        // A request that should not happen cannot be waited for, so a short pause gives a second
        // fetch time to reach the server before the count is checked.
        QTest::qWait(50);
        QCOMPARE(picture.source(), shown);
        QCOMPARE(probe.requestCount("/a.png"), 1);
    }

    // The stored picture decides first; the address is asked for only when
    // there is none, and never while the read is on its way.
    void addressWaitsForTheStoredPicture_data() {
        QTest::addColumn<bool>("pictureStored");
        QTest::addColumn<int>("requests");
        QTest::newRow("a picture is stored") << true << 0;
        QTest::newRow("nothing stored") << false << 1;
    }
    void addressWaitsForTheStoredPicture() {
        QFETCH(bool, pictureStored);
        QFETCH(int, requests);
        AppFixture probe;
        probe.server.on("GET", "/a.png", TestHttpServer::Answer::text(200, pngOf(filled(8, 8, Qt::blue)), "image/png"));
        const QString address = probe.server.url(QStringLiteral("/a.png")).toString();
        auto app = signedIn(AppFixture::userJson("Kovács Anna", "anna@example.com", address));
        auto slow = std::make_shared<SlowAvatarStore>();
        if (pictureStored)
            slow->values.insert("avatar_image", QString::fromLatin1(pngOf(filled(8, 8, Qt::red)).toBase64()));
        // A controller of its own over the slow store. The fixture's own controller reads another
        // store, so signing in is not held up by the gate.
        AvatarController avatar(std::make_shared<TokenStorage>(slow), &app->auth(), nullptr);
        auto store = std::make_shared<AvatarPictureStore>();
        AvatarPicture picture(&avatar, &app->auth(), store);
        // Makes sure the read really is pending; otherwise a count of 0 below would say nothing
        // about waiting.
        QVERIFY(avatar.loading());
        QTest::qWait(100);
        QCOMPARE(probe.requestCount("/a.png"), 0);

        slow->open();
        QVERIFY(waitUntil([&] { return !picture.source().isEmpty(); }));
        // Matters most for the stored row: its picture appears without a request, and a stray one
        // would arrive only afterwards.
        QTest::qWait(50);
        QCOMPARE(probe.requestCount("/a.png"), requests);
        const QColor shown = store->get(revisionOf(picture.source())).pixel(4, 4);
        QCOMPARE(shown, pictureStored ? QColor(Qt::red) : QColor(Qt::blue));
    }

    void addressThatFailsLeavesNoPictureButExpectsOne_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Both rows are sent as image/png, so the second can be turned down only because its body
        // does not decode.
        QTest::newRow("404") << 404 << QByteArray("nope");
        QTest::newRow("200 but not a picture") << 200 << QByteArray("<html>");
    }
    void addressThatFailsLeavesNoPictureButExpectsOne() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        AppFixture probe;
        probe.server.on("GET", "/a.png", TestHttpServer::Answer::text(status, body, "image/png"));
        const QString address = probe.server.url(QStringLiteral("/a.png")).toString();
        auto app = signedIn(AppFixture::userJson("Kovács Anna", "anna@example.com", address));
        QVERIFY(settled(*app));
        AvatarPicture picture(&avatarOf(*app), &app->auth(), std::make_shared<AvatarPictureStore>());
        // The server counts a request before the client has dealt with the answer, hence the
        // further pause before looking at the source.
        QVERIFY(waitUntil([&] { return probe.requestCount("/a.png") == 1; }));
        QTest::qWait(50);
        QVERIFY(picture.source().isEmpty());
        QVERIFY(picture.expected());
    }

    void signOutLeavesNoPicture() {
        auto app = signedIn(AppFixture::userJson(), pngOf(filled(8, 8, Qt::red)));
        QVERIFY(settled(*app));
        auto store = std::make_shared<AvatarPictureStore>();
        AvatarPicture picture(&avatarOf(*app), &app->auth(), store);
        // Kept from before the sign-out, because the source is empty afterwards and the revision
        // could no longer be read from it.
        const QUrl shown = picture.source();
        QVERIFY(!shown.isEmpty());
        await(app->auth().logout());
        QVERIFY(waitUntil([&] { return picture.source().isEmpty(); }));
        QVERIFY(!picture.expected());
        QVERIFY(store->get(revisionOf(shown)).isNull());
    }
};

QTEST_MAIN(AvatarPictureTest)
#include "tst_avatar_picture.moc"
