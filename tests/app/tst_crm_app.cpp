/*
 * Starts the whole app against the scripted backend and checks that the window, the router and the
 * controllers move together. Each test builds its own fixture and engine, calls startCrmApp and
 * then acts through the router, the auth controller or the QML objects. Results are read back from
 * the window's pages object and the router's stack. Page changes and replies come through the
 * event loop, so most checks after an action wait for a condition instead of comparing at once.
 */
#include "app/app_fixture.h"
#include "app/crm_app.h"
#include "app/qml_plugins.h"
#include "core/theme/theme_qml.h"
#include "features/profile/application/avatar_controller.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using testing_support::waitUntil;

// The helpers stand outside the private slots because Qt Test runs those as tests. In each test
// the fixture is declared before the engine, so the engine and its QML objects are destroyed
// first, while the container they use still exists.
class CrmAppTest : public QObject {
    Q_OBJECT

    // The page the window shows right now.
    static QQuickItem *currentPage(QObject *window) {
        // A missing pages object gives null, which pageFile() turns into an empty name, so a wait
        // simply goes on until the page is there.
        auto *pages = window->property("pages").value<QObject *>();
        return pages ? pages->property("currentItem").value<QQuickItem *>() : nullptr;
    }
    // Unlike currentPage(), this needs the pages object to exist already.
    static int depth(QObject *window) {
        return window->property("pages").value<QObject *>()->property("depth").toInt();
    }
    static QString pageFile(QQuickItem *page) {
        // e.g. "LoginScreen" from the type name "LoginScreen_QMLTYPE_12"
        return page ? QString::fromLatin1(page->metaObject()->className()).section('_', 0, 0) : QString();
    }

private slots:
    // The file dialog is not part of start-up; the first pick loads it, and a
    // cancelled dialog answers no picture.
    void imagePickerLoadsTheDialogOnFirstUse() {
        AppFixture app;
        QQmlApplicationEngine engine;
        QVERIFY(startCrmApp(*app.container, engine));
        QObject *window = engine.rootObjects().value(0);
        auto *loader = window->findChild<QObject *>(QStringLiteral("imageDialogLoader"));
        QVERIFY(loader);
        // Start-up must leave the loader inactive; otherwise the wait below would prove nothing
        // about the first use.
        QVERIFY(!loader->property("active").toBool());

        // The provider hands out the picker by reference; the cast confirms that the file dialog
        // version is installed and gives access to it.
        auto *picker = dynamic_cast<FileDialogImagePicker *>(&app.container->read(imagePickerProvider));
        QVERIFY(picker);
        // The task is kept and not awaited yet: it ends only when the dialog is answered, which
        // happens further down.
        QCoro::Task<std::optional<QUrl>> picking = picker->pickImage(ImageSource::Gallery, 400, 400, 70);
        QVERIFY(waitUntil([&] {
            auto *dialog = loader->property("item").value<QObject *>();
            return dialog && dialog->property("visible").toBool();
        }));
        auto *dialog = loader->property("item").value<QObject *>();
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Kép kiválasztása"));
        QVERIFY(!dialog->property("nameFilters").toStringList().isEmpty());
        QCOMPARE(dialog->property("currentFolder").toUrl(), FileDialogImagePicker::startFolder());
        // Called by name because the dialog is known here only as a QObject.
        QMetaObject::invokeMethod(dialog, "reject");
        // A task can be moved but not copied. The empty optional is the answer of a cancelled
        // dialog.
        QCOMPARE(testing_support::await(std::move(picking)), std::optional<QUrl>());
    }

    void windowFollowsTheRouter() {
        AppFixture app;
        QQmlApplicationEngine engine;
        QVERIFY(startCrmApp(*app.container, engine));
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        QVERIFY(window);
        QCOMPARE(window->title(), QStringLiteral("VeltrinCRM"));
        // Qt's own panels speak Hungarian: dates, numbers and their texts.
        QCOMPARE(QLocale().name(), QStringLiteral("hu_HU"));
        // Tells the Hungarian order, year first with dots, apart from other locales; the decimal
        // comma below does the same for numbers.
        QCOMPARE(QLocale().toString(QDate(2027, 1, 2), QLocale::ShortFormat), QStringLiteral("2027. 01. 02."));
        QCOMPARE(QLocale().toString(1.5), QStringLiteral("1,5"));
        // These contexts belong to Qt's own dialogs, so the lookups show that translations for
        // Qt's texts are installed, not just the app's.
        QCOMPARE(QCoreApplication::translate("FileDialog", "File name"), QStringLiteral("Fájlnév"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("Mentés"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Mégse"));

        // The first frame: the status is still unknown.
        QCOMPARE(app.router().location(), QStringLiteral("/splash"));
        QCOMPARE(pageFile(currentPage(window)), QStringLiteral("SplashScreen"));

        // The keychain of a new fixture holds no session, so the restore ends signed out and the
        // router leaves the splash page.
        QVERIFY(app.settle());
        QVERIFY(waitUntil([&] { return pageFile(currentPage(window)) == QLatin1String("LoginScreen"); }));
        // The login page has replaced the splash page; a depth of 2 would let the user go back to
        // it.
        QCOMPARE(depth(window), 1);

        // Pushed pages go back with the keyboard.
        app.router().push(QStringLiteral("/register"));
        QVERIFY(waitUntil([&] { return pageFile(currentPage(window)) == QLatin1String("RegisterScreen"); }));
        QCOMPARE(depth(window), 2);
        // Alt+Left is sent to the window, not to the router, so the router's stack checked below
        // shows that going back in the window reaches it.
        QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
        QVERIFY(waitUntil([&] { return depth(window) == 1; }));
        QCOMPARE(app.router().stack(), QStringList{"/login"});

        // A theme change keeps the router and the page.
        AppRouter *router = &app.router();
        // Kept to compare addresses afterwards: a page rebuilt by the theme change would be
        // another object even if it looked the same.
        QQuickItem *page = currentPage(window);
        ThemeQml &theme = app.container->read(themeQmlProvider);
        // The test switches to the opposite of the current mode, so there is a real change
        // whichever one the machine starts in.
        const bool wasDark = theme.isDark();
        QVERIFY(theme.setMode(wasDark ? QStringLiteral("light") : QStringLiteral("dark")));
        // The window's colour is compared only after the animation, when it should have reached
        // the new theme's background.
        QVERIFY(waitUntil([&] { return !theme.isAnimating(); }));
        QCOMPARE(theme.isDark(), !wasDark);
        QCOMPARE(&app.router(), router);
        QCOMPARE(currentPage(window), page);
        QCOMPARE(window->color(), theme.appColors().background);

        // Signing in re-routes; signing out comes back.
        app.acceptLogins();
        testing_support::await(app.auth().login(QStringLiteral("anna@example.com"), QStringLiteral("jelszo123")));
        QVERIFY(waitUntil([&] { return pageFile(currentPage(window)) == QLatin1String("HomeScreen"); }));
        testing_support::await(app.auth().logout());
        QVERIFY(waitUntil([&] { return pageFile(currentPage(window)) == QLatin1String("LoginScreen"); }));
        // Signing out leaves the login page alone on the stack, with no signed-in page beneath it.
        QCOMPARE(depth(window), 1);
    }

    void registrationLeadsToTheNoticeWithTheAddress() {
        AppFixture app;
        QQmlApplicationEngine engine;
        QVERIFY(startCrmApp(*app.container, engine));
        QObject *window = engine.rootObjects().value(0);
        QVERIFY(app.settle());
        // %2B has to arrive as a plus sign and %40 as an at sign; a plus turned into a space would
        // fail the comparison below.
        app.router().go(QStringLiteral("/verify-email?email=anna%2Bcrm%40example.com"));
        QVERIFY(waitUntil([&] { return pageFile(currentPage(window)) == QLatin1String("VerifyEmailScreen"); }));
        QCOMPARE(currentPage(window)->property("email").toString(), QStringLiteral("anna+crm@example.com"));
        // The same page without a query: the address shown before must not linger.
        app.router().go(QStringLiteral("/verify-email"));
        QVERIFY(waitUntil([&] { return currentPage(window)->property("email").toString().isEmpty(); }));
    }

    // A page that leaves the stack is still drawn while it slides out; a reply
    // that arrives meanwhile must not act for it.
    void registrationReplyAfterLeavingForSignInIsDropped() {
        AppFixture app;
        QQmlApplicationEngine engine;
        QVERIFY(startCrmApp(*app.container, engine));
        QObject *window = engine.rootObjects().value(0);
        QVERIFY(app.settle());
        TestHttpServer::Answer answer = TestHttpServer::Answer::json(201, "{}");
        answer.delayMs = 150; // well inside the page's exit animation
        app.server.on("POST", "/auth/register", answer);

        app.router().push(QStringLiteral("/register"));
        QObject *pages = window->property("pages").value<QObject *>();
        // Waits for the slide-in to end as well, so that the slide-out later starts from a settled
        // stack.
        QVERIFY(waitUntil([&] { return depth(window) == 2 && !pages->property("busy").toBool(); }));
        QQuickItem *page = currentPage(window);
        // Valid input in every field, with both passwords equal, so that the form sends the
        // request instead of stopping at its own checks.
        const std::pair<const char *, const char *> fields[] = {{"nameField", "Kovács Anna"},
                                                                {"emailField", "anna@example.com"},
                                                                {"passwordField", "jelszo123"},
                                                                {"confirmField", "jelszo123"}};
        for (const auto &[name, text] : fields) {
            QObject *field = page->findChild<QObject *>(QLatin1String(name));
            // Names the missing field in the failure message.
            QVERIFY2(field, name);
            field->setProperty("text", QString::fromUtf8(text));
        }
        QObject *form = page->property("form").value<QObject *>();
        QVERIFY(form);
        QVERIFY(QMetaObject::invokeMethod(form, "submit"));
        // Busy right after submit means that the form accepted the input and its request is under
        // way.
        QVERIFY(form->property("busy").toBool());
        // "Jelentkezz be" stays enabled while busy.
        QVERIFY(QMetaObject::invokeMethod(form, "openLogin"));
        // The router has already moved while the reply is still 150 ms away, which is the
        // situation under test.
        QCOMPARE(app.router().stack(), QStringList{"/login"});

        // Makes sure that the request did reach the server; without it the unchanged stack below
        // could just mean that nothing was sent.
        QVERIFY(waitUntil([&] { return app.requestCount("/auth/register") == 1; }));
        // A fixed wait, because the expected result is that nothing happens and there is no
        // condition to wait for; 600 ms leaves ample room after the 150 ms delay.
        QTest::qWait(600); // the reply, and the end of the slide
        // The late reply has not taken the user from the login page to another one.
        QCOMPARE(app.router().stack(), QStringList{"/login"});
        QVERIFY(waitUntil([&] { return depth(window) == 1 && !pages->property("busy").toBool(); }));
        QCOMPARE(pageFile(currentPage(window)), QStringLiteral("LoginScreen"));
    }
};

// Supplies main() with an application object and runs the slots. The moc file is included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(CrmAppTest)
#include "tst_crm_app.moc"
