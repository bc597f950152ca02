/*
 * Tests the home screen's view model against an application fixture with a test HTTP server and a
 * key-value store. signedIn prepares a stored session and the server's answer, lets the fixture
 * settle so that the session is restored, and hands over the running application; a test then
 * wires a HomeViewModel to its container. From there the tests change or end the session and look
 * at the greeting, the initials, the router's stack, the store and the requests the server
 * received.
 */
#include "app/app_fixture.h"
#include "wired.h"

#include "features/home/presentation/home_view_model.h"
#include "features/profile/application/avatar_controller.h"

#include <QSignalSpy>
#include <QtTest>

using testing_support::await;
using testing_support::waitUntil;

namespace {
const QByteArray pngBytes = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
}

class HomeViewModelTest : public QObject {
    Q_OBJECT

    // Signed in as `user` (a /auth/me answer), optionally with a picked picture.
    std::unique_ptr<AppFixture> signedIn(const QByteArray &user, const QByteArray &picture = {}) {
        // Session, picture and server answer have to be in place before settle(), which runs the
        // restore that uses them.
        auto app = std::make_unique<AppFixture>();
        app->storeSession(user);
        if (!picture.isEmpty()) app->store->values.insert("avatar_image", QString::fromLatin1(picture.toBase64()));
        app->server.on("GET", "/auth/me", TestHttpServer::Answer::json(200, user));
        // QVERIFY returns without a value, so it cannot be used in a function that returns one;
        // qFatal stops the run instead.
        if (!app->settle()) qFatal("no restore");
        return app;
    }

private slots:
    void greetingAndInitials_data() {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("greeting");
        QTest::addColumn<QString>("initials");
        QTest::newRow("full name") << "Kovács Anna"
                                   << "Szia, Kovács Anna! 👋"
                                   << "KA";
        QTest::newRow("empty name uses the address") << ""
                                                     << "Szia, anna@example.com! 👋"
                                                     << "AN";
        // The greeting keeps the three blanks, as they are not an empty name, but there is no
        // letter to take an initial from.
        QTest::newRow("blanks are a name") << "   "
                                           << "Szia,    ! 👋"
                                           << "?";
    }
    void greetingAndInitials() {
        QFETCH(QString, fullName);
        QFETCH(QString, greeting);
        QFETCH(QString, initials);
        auto app = signedIn(AppFixture::userJson(fullName));
        testing_support::Wired<HomeViewModel> home(app->container.get());
        QCOMPARE(home.greeting(), greeting);
        QCOMPARE(home.initials(), initials);
    }

    void withoutAUser() {
        AppFixture app;
        QVERIFY(app.settle());
        testing_support::Wired<HomeViewModel> home(app.container.get());
        QCOMPARE(home.greeting(), QStringLiteral("Szia, felhasználó! 👋"));
        QCOMPARE(home.initials(), QStringLiteral("?"));
    }

    void userChangesRebindAtOnce() {
        auto app = signedIn(AppFixture::userJson());
        testing_support::Wired<HomeViewModel> home(app->container.get());
        // The spy has to exist before the user changes, or the signal would be missed.
        QSignalSpy changed(&home, &HomeViewModel::changed);
        await(app->auth().applyUser(User("u1", "Szabó Béla", "bela@example.com")));
        // At least one signal is asked for, since the number per change is not part of the
        // contract.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(home.greeting(), QStringLiteral("Szia, Szabó Béla! 👋"));
        QCOMPARE(home.initials(), QStringLiteral("SB"));
    }

    void profileButtonPushesProfile() {
        auto app = signedIn(AppFixture::userJson());
        testing_support::Wired<HomeViewModel> home(app->container.get());
        home.openProfile();
        QCOMPARE(app->router().stack(), (QStringList{"/", "/profile"}));
    }

    void signOutClearsTheSessionWithoutARequest() {
        auto app = signedIn(AppFixture::userJson(), pngBytes);
        testing_support::Wired<HomeViewModel> home(app->container.get());
        QCOMPARE(app->router().stack(), QStringList{"/"});
        // The restore has already made requests; dropping them lets the zero below speak for the
        // sign-out alone.
        app->server.clearRequests();
        home.signOut();
        // signOut() is not awaited, so the checks that follow have to wait until the status has
        // changed.
        QVERIFY(waitUntil([&] { return app->auth().status() == AuthStatus::Unauthenticated; }));
        QCOMPARE(app->router().stack(), QStringList{"/login"});
        QVERIFY(!app->store->values.contains("access_token"));
        QVERIFY(!app->store->values.contains("avatar_image"));
        QCOMPARE(app->server.requests().size(), 0);
        QCOMPARE(home.initials(), QStringLiteral("?"));
    }
};

QTEST_GUILESS_MAIN(HomeViewModelTest)
#include "tst_home_view_model.moc"
