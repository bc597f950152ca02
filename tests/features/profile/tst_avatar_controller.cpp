/*
 * Tests how an avatar picture is read from the store, replaced by a picked file and dropped at
 * sign-out, and how the file panel's answers end a pick. Most tests run a real AvatarController
 * over AppFixture's store and a scripted picker. A chosen file goes from the picker through the
 * controller into the store as base64 under "avatar_image", and the tests compare both the
 * controller's bytes and the stored text. A stored picture has to be set before the first avatar()
 * call, which builds the holder that reads it. Loading and picking finish on the event loop, so
 * checks wait for a state or a signal first.
 */
#include "app/app_fixture.h"

#include "features/profile/application/avatar_controller.h"
#include "features/profile/application/signed_in_account.h"

#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using testing_support::await;
using testing_support::waitUntil;

namespace {

// Answers a pick at once with whatever the test has set, and records what the controller asked
// for. The request is recorded before the failure check, so it can be inspected after a failed
// pick too.
class FakePicker : public ImagePicker {
public:
    QCoro::Task<std::optional<QUrl>> pickImage(ImageSource source, int maxWidth, int maxHeight, int quality) override {
        ++calls;
        lastSource = source;
        limits = {maxWidth, maxHeight, quality};
        // Thrown inside a coroutine, so the exception is kept in the task and comes out where the
        // task is awaited, not at the call. It wins over `next`.
        if (fail) throw std::runtime_error("picker broke");
        co_return next;
    }
    // Left empty, it means the user cancelled.
    std::optional<QUrl> next;
    bool fail = false;
    int calls = 0;
    ImageSource lastSource = ImageSource::Camera;
    // In the order width, height, quality.
    QList<int> limits;
};

// A picture small enough for the controller to keep byte for byte, so tests can compare the stored
// bytes with these directly.
const QByteArray pngBytes = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

} // namespace

// Qt Test runs init() and cleanup() around every data row, not just every test function, so each
// row starts with a new picker, store and holder.
class AvatarControllerTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakePicker> picker;
    std::unique_ptr<AppFixture> app;
    // The holders of one account, made before anyone signed in: the avatar
    // holder follows every change of the authentication state.
    std::unique_ptr<SignedInAccount> account;

    // Builds the holder on first use. This lets a test fill the store or restore a session
    // beforehand and so choose what the first load finds.
    AvatarController &avatar() {
        if (!account) account = std::make_unique<SignedInAccount>(*app->container);
        return *account->avatar();
    }
    // Creates the holder if needed and waits for its load to end; false means that it was still
    // loading when waitUntil gave up.
    bool built() {
        AvatarController &controller = avatar();
        return waitUntil([&] { return !controller.loading(); });
    }

private slots:
    void init() {
        // The picker has to exist before the fixture, because the override hands it to the
        // container while that is being built.
        picker = std::make_shared<FakePicker>();
        app = std::make_unique<AppFixture>(
            std::vector{ProviderContainer::overrideWith(imagePickerProvider, std::shared_ptr<ImagePicker>(picker))});
    }
    void cleanup() {
        // The account was built on the fixture's container, so it has to go first.
        account.reset();
        app.reset();
    }

    void buildReadsTheStoredPicture_data() {
        // A marker stands for a missing entry because the empty string is a case of its own.
        QTest::addColumn<QString>("stored"); // "<absent>" for no entry
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("absent") << "<absent>" << QByteArray();
        QTest::newRow("empty") << "" << QByteArray();
        QTest::newRow("not base64") << "%%% nem kép %%%" << QByteArray();
        QTest::newRow("picture") << QString::fromLatin1(pngBytes.toBase64()) << pngBytes;
    }
    void buildReadsTheStoredPicture() {
        QFETCH(QString, stored);
        QFETCH(QByteArray, expected);
        if (stored != QLatin1String("<absent>")) app->store->values.insert("avatar_image", stored);
        QVERIFY(built());
        // Text that is not base64 also ends as Data without a picture, not as an error: a damaged
        // entry must not block the page.
        QCOMPARE(avatar().state().kind(), AvatarController::State::Kind::Data);
        QCOMPARE(avatar().hasPicture(), !expected.isEmpty());
        QCOMPARE(avatar().picture(), expected);
    }

    void rebuildsOnEveryAuthChangeKeepingTheOldBytes() {
        app->storeSession();
        app->server.on("GET", "/auth/me", TestHttpServer::Answer::json(200, AppFixture::userJson()));
        app->store->values.insert("avatar_image", QString::fromLatin1(QByteArray("elso").toBase64()));
        QVERIFY(built());
        QCOMPARE(avatar().picture(), QByteArray("elso"));

        // What the view sees on each change: no flicker to "no picture" while loading.
        QList<QPair<bool, QByteArray>> seen;
        // Connected only after the first load has ended, so `seen` starts with the rebuild caused
        // by the sign-in.
        connect(&avatar(), &AvatarController::changed, this, [&] {
            seen.append({avatar().loading(), avatar().picture()});
        });
        // Swapped behind the holder's back: the new bytes can only show up if the auth change
        // makes it read the store again.
        app->store->values.insert("avatar_image", QString::fromLatin1(QByteArray("masodik").toBase64()));
        QVERIFY(app->settle()); // the restore publishes the signed-in state
        QVERIFY(waitUntil([&] { return !seen.isEmpty() && !seen.last().first; }));
        // The first change already reports loading but still carries the old bytes; the new ones
        // arrive together with the end of loading.
        QCOMPARE(seen.first(), (QPair<bool, QByteArray>{true, "elso"}));
        QCOMPARE(seen.last(), (QPair<bool, QByteArray>{false, "masodik"}));
    }

    void signOutLeavesNoPicture() {
        app->storeSession();
        app->server.on("GET", "/auth/me", TestHttpServer::Answer::json(200, AppFixture::userJson()));
        app->store->values.insert("avatar_image", QString::fromLatin1(pngBytes.toBase64()));
        QVERIFY(app->settle());
        QVERIFY(built());
        QVERIFY(avatar().hasPicture());
        await(app->auth().logout());
        // Sign-out makes the holder load again, so the check has to wait for that to end.
        QVERIFY(waitUntil([&] { return !avatar().loading(); }));
        QVERIFY(!avatar().hasPicture());
    }

    void pickStoresTheChosenFile() {
        QVERIFY(built());
        QTemporaryDir dir;
        const QString path = dir.filePath("kep.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes);
        // Closing flushes the bytes to disk; the pick reads the file by its path.
        file.close();
        picker->next = QUrl::fromLocalFile(path);
        await(avatar().pick(ImageSource::Gallery));
        QCOMPARE(picker->lastSource, ImageSource::Gallery);
        // These limits come from the controller, not from the test: at most 400 × 400 at quality
        // 70.
        QCOMPARE(picker->limits, (QList<int>{400, 400, 70}));
        QCOMPARE(avatar().picture(), pngBytes);
        QCOMPARE(app->store->values.value("avatar_image"), QString::fromLatin1(pngBytes.toBase64()));
    }

    // The account signs out while the panel is open: the file chosen after
    // that is kept nowhere, so the next sign-in does not find it.
    void pickEndedBySignOutKeepsNothing() {
        // Needs a fixture of its own with the real panel picker, since FakePicker answers at once
        // and leaves no moment in which to sign out.
        auto panel = std::make_shared<FileDialogImagePicker>();
        AppFixture fixture({ProviderContainer::overrideWith(imagePickerProvider, std::shared_ptr<ImagePicker>(panel))});
        auto owner = std::make_unique<SignedInAccount>(*fixture.container);
        AvatarController *holder = owner->avatar();
        QVERIFY(waitUntil([&] { return !holder->loading(); }));
        QTemporaryDir dir;
        const QString path = dir.filePath("kep.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes);
        file.close();
        bool done = false;
        std::exception_ptr error;
        // The closure has to outlive the coroutine, which reaches `done` and `error` through it;
        // the controller is a parameter and is copied into the coroutine's own frame.
        auto run = [&](AvatarController *controller) -> QCoro::Task<void> {
            try {
                co_await controller->pick(ImageSource::Gallery);
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
        };
        // The task starts running immediately and returns here once pick() is waiting for the
        // panel.
        auto task = run(holder);
        QVERIFY(!done);
        owner.reset(); // as sign-out deletes the account
        // Resumes a pick whose controller is already deleted; it has to end quietly, without an
        // exception and without a write.
        panel->accept(QUrl::fromLocalFile(path));
        QVERIFY(waitUntil([&] { return done; }));
        QVERIFY(!error);
        // Gives a write that was started late the time to show up before the store is checked.
        QTest::qWait(20);
        QVERIFY(!fixture.store->values.contains("avatar_image"));
    }

    void cancelChangesNothing() {
        app->store->values.insert("avatar_image", QString::fromLatin1(QByteArray("regi").toBase64()));
        QVERIFY(built());
        // Drops the entries of the first load, so that a write found later can only come from the
        // pick.
        app->store->log.clear();
        QSignalSpy changed(&avatar(), &AvatarController::changed);
        picker->next = std::nullopt;
        await(avatar().pick(ImageSource::Gallery));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(avatar().picture(), QByteArray("regi"));
        QVERIFY(!app->store->log.contains("write:avatar_image"));
    }

    void pickFailuresReachTheCallerAndKeepThePicture_data() {
        QTest::addColumn<bool>("pickerFails");
        QTest::newRow("picker") << true;
        QTest::newRow("unreadable file") << false;
    }
    void pickFailuresReachTheCallerAndKeepThePicture() {
        QFETCH(bool, pickerFails);
        app->store->values.insert("avatar_image", QString::fromLatin1(QByteArray("regi").toBase64()));
        QVERIFY(built());
        picker->fail = pickerFails;
        // In the "picker" row this is never reached, as the fake throws first; in the other row
        // the pick succeeds and reading the missing file fails.
        picker->next = QUrl::fromLocalFile(QStringLiteral("/nincs/ilyen/kep.png"));
        bool threw = false;
        try {
            await(avatar().pick(ImageSource::Gallery));
        } catch (const std::exception &) {
            threw = true;
        }
        QVERIFY(threw);
        QCOMPARE(avatar().picture(), QByteArray("regi"));
        QCOMPARE(app->store->values.value("avatar_image"), QString::fromLatin1(QByteArray("regi").toBase64()));
    }

    // The desktop panel hands back any file: one that is no decodable picture
    // is refused before anything is stored, and the view hears of it.
    void notAPictureIsRefused_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("Ez nem kep, csak szoveg.\n");
        QTest::newRow("empty file") << QByteArray();
        // Begins like a real picture, so looking only at the first bytes would accept it; the data
        // has to be decoded to find out.
        QTest::newRow("PNG header, broken data") << pngBytes.left(40) + QByteArray(64, 'x');
    }
    void notAPictureIsRefused() {
        QFETCH(QByteArray, content);
        app->store->values.insert("avatar_image", QString::fromLatin1(pngBytes.toBase64()));
        QVERIFY(built());
        app->store->log.clear();
        QTemporaryDir dir;
        const QString path = dir.filePath("kep.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        picker->next = QUrl::fromLocalFile(path);

        QSignalSpy failed(&avatar(), &AvatarController::pickFailed);
        // Unlike pick(), which throws to its caller, this entry point reports a failure through
        // pickFailed, so the spy has to be in place before the call.
        avatar().pickFromGallery();
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(avatar().picture(), pngBytes);
        QVERIFY(!app->store->log.contains("write:avatar_image"));
        QCOMPARE(app->store->values.value("avatar_image"), QString::fromLatin1(pngBytes.toBase64()));
    }

    // A large picture is kept scaled to fit 400 × 400, its shape kept; a small
    // one is kept byte for byte.
    void largePictureIsStoredScaledDown_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<QSize>("stored");
        // The longer side becomes 400 and the other is rounded down: 1200 × 400 / 1800 = 266.67,
        // stored as 266. In the same way 401 × 100 gives 99.75, stored as 99.
        QTest::newRow("JPEG photo") << QByteArray("jpeg") << QSize(1800, 1200) << false << QSize(400, 266);
        QTest::newRow("opaque PNG, tall") << QByteArray("png") << QSize(1200, 2400) << false << QSize(200, 400);
        QTest::newRow("PNG with transparency") << QByteArray("png") << QSize(900, 900) << true << QSize(400, 400);
        QTest::newRow("just over in one side") << QByteArray("png") << QSize(401, 100) << false << QSize(400, 99);
        QTest::newRow("exactly 400 × 400: unchanged")
            << QByteArray("png") << QSize(400, 400) << false << QSize(400, 400);
    }
    void largePictureIsStoredScaledDown() {
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QFETCH(bool, transparent);
        QFETCH(QSize, stored);
        QVERIFY(built());
        // a noisy picture, so that it does not compress to nothing
        QImage picture(size, QImage::Format_ARGB32);
        // A fixed seed makes the same picture on every run, so the size checks below cannot pass
        // one time and fail the next.
        quint32 seed = 12345;
        for (int y = 0; y < size.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                // Only the left half is see-through, and evenly so, which leaves a flat area where
                // the alpha can be checked exactly after scaling.
                const int alpha = transparent && x < size.width() / 2 ? 90 : 255;
                // The top eight bits of the seed give a green value from 0 to 255; red and blue
                // are smooth ramps across and down.
                line[x] = qRgba(x * 255 / size.width(), int(seed >> 24), y * 255 / size.height(), alpha);
            }
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("kep." + format);
        QVERIFY(picture.save(path, format.constData(), 95));
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray originalBytes = original.readAll();
        picker->next = QUrl::fromLocalFile(path);

        await(avatar().pick(ImageSource::Gallery));
        const QByteArray kept = QByteArray::fromBase64(app->store->values.value("avatar_image").toLatin1());
        QCOMPARE(kept, avatar().picture());
        const QImage shown = QImage::fromData(kept);
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.size(), stored);
        // Equal sizes mark the row that needs no scaling, where even encoding the same pixels
        // again would be a failure.
        if (size == stored) {
            QCOMPARE(kept, originalBytes);
        } else {
            QVERIFY2(kept.size() < 400 * 1024, qPrintable(QString::number(kept.size())));
            QVERIFY(kept.size() < originalBytes.size());
            // The source is ARGB32 in every row, so an opaque picture has to lose its alpha
            // channel while a see-through one keeps it.
            QCOMPARE(shown.hasAlphaChannel(), transparent);
            // Pixel (10, 10) of the 400 wide result comes from about x = 23 of 900, well inside
            // the left half, so its alpha has to be 90 still.
            if (transparent) QCOMPARE(qAlpha(shown.pixel(10, 10)), 90);
        }
    }

    void filePanelOpensAmongThePictures_data() {
        QTest::addColumn<bool>("picturesFolder");
        QTest::newRow("the pictures folder exists") << true;
        QTest::newRow("no pictures folder: home") << false;
    }
    void filePanelOpensAmongThePictures() {
        QFETCH(bool, picturesFolder);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        // QVERIFY leaves the function on failure, so the environment is put back by a guard;
        // otherwise later tests would run with a deleted home folder.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config"))); // no user-dirs.dirs
        if (picturesFolder) QVERIFY(QDir(home.path()).mkdir("Pictures"));
        const QUrl folder = FileDialogImagePicker::startFolder();
        QCOMPARE(folder, QUrl::fromLocalFile(picturesFolder ? home.filePath("Pictures") : home.path()));
    }

    void fileDialogPickerWaitsForThePanel() {
        FileDialogImagePicker dialog;
        QSignalSpy opened(&dialog, &FileDialogImagePicker::openRequested);
        QVERIFY(dialog.nameFilters().join(' ').contains("*.png"));
        std::optional<QUrl> result;
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            result = co_await dialog.pickImage(ImageSource::Gallery, 400, 400, 70);
            done = true;
        };
        auto task = run();
        // The request to open the panel goes out before the first suspension, so it is already
        // counted when run() returns.
        QCOMPARE(opened.count(), 1);
        QVERIFY(!done);
        dialog.accept(QUrl::fromLocalFile("/tmp/a.png"));
        QVERIFY(waitUntil([&] { return done; }));
        QCOMPARE(result, std::optional<QUrl>(QUrl::fromLocalFile("/tmp/a.png")));

        done = false;
        auto again = run();
        dialog.reject();
        QVERIFY(waitUntil([&] { return done; }));
        // `result` still held the first pick's file, so being empty now proves that the rejection
        // was delivered.
        QVERIFY(!result);
    }

    // One answer per pick: a panel accepted and then closed (or lost) answers
    // again, and that must not resume a pick already answered. A panel that
    // never answers (failed to load, closed without an answer) fails the pick.
    void filePanelAnswersOncePerPick_data() {
        QTest::addColumn<QStringList>("answers"); // in order: accept, reject, lost
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("accepted, then closed") << QStringList{"accept", "reject"} << false << true;
        QTest::newRow("accepted, then lost") << QStringList{"accept", "lost"} << false << true;
        QTest::newRow("cancelled, then lost") << QStringList{"reject", "lost"} << false << false;
        QTest::newRow("lost, then cancelled") << QStringList{"lost", "reject"} << true << false;
    }
    void filePanelAnswersOncePerPick() {
        QFETCH(QStringList, answers);
        QFETCH(bool, fails);
        QFETCH(bool, chosen);
        FileDialogImagePicker dialog;
        // The answers are given while openRequested is still being emitted, so the first one may
        // arrive before the pick has begun to wait; it must not get lost.
        connect(&dialog, &FileDialogImagePicker::openRequested, &dialog, [&] {
            for (const QString &a : answers) {
                if (a == "accept") dialog.accept(QUrl::fromLocalFile("/tmp/first.png"));
                if (a == "reject") dialog.reject();
                if (a == "lost") dialog.panelLost();
            }
        });
        QSignalSpy finished(&dialog, &FileDialogImagePicker::finished);
        std::optional<QUrl> picked;
        bool failed = false;
        try {
            picked = await(dialog.pickImage(ImageSource::Gallery, 400, 400, 70));
        } catch (const AvatarFileError &) {
            failed = true;
        }
        QCOMPARE(failed, fails);
        QCOMPARE(picked.has_value(), chosen);
        QCOMPARE(finished.count(), 1);
        dialog.panelLost(); // nobody asks any more
        // With no pick waiting, a late answer must not emit finished again, nor be kept for a
        // later pick.
        dialog.accept(QUrl::fromLocalFile("/tmp/late.png"));
        QCOMPARE(finished.count(), 1);
    }

    // Through the controller: the lost panel is the pick's failure; nothing stored.
    void lostPanelFailsThePick() {
        auto dialog = std::make_shared<FileDialogImagePicker>();
        // The raw pointer is deliberate: a shared_ptr held by the dialog's own connection would
        // keep the dialog alive for ever.
        connect(dialog.get(), &FileDialogImagePicker::openRequested, dialog.get(), [d = dialog.get()] {
            // Queued, so the panel is lost only after the pick has started waiting, unlike the
            // answers above that come during the signal.
            QMetaObject::invokeMethod(
                d, [d] { d->panelLost(); }, Qt::QueuedConnection);
        });
        AvatarController avatar(std::make_shared<TokenStorage>(std::make_shared<MemorySecureStore>()), nullptr, dialog);
        QVERIFY(waitUntil([&] { return !avatar.loading(); }));
        QSignalSpy failed(&avatar, &AvatarController::pickFailed);
        avatar.pickFromGallery();
        QVERIFY(waitUntil([&] { return failed.count() == 1; }));
        QVERIFY(!avatar.hasPicture());
    }
};

// A core application is enough: QImage decodes without a window system and no window is opened.
// The .moc include has to follow because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(AvatarControllerTest)
#include "tst_avatar_controller.moc"
