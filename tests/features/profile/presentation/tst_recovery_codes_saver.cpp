/*
 * Checks how recovery codes are saved to a text file: the text built, the path written, the
 * permission bits, the message afterwards and the panel that asks for a path. Before each row
 * init() makes a temporary folder, a scripted picker and a logged-in app that uses this picker.
 * The save tests set the picker's answer, await saveNow(), then look at the folder and the snack
 * signal. The panel tests drive FileDialogSavePicker directly by answering its openRequested
 * signal. Answers, spies and connections must be in place before the request starts.
 */
#include "app/app_fixture.h"
#include "wired.h"

#include "features/profile/presentation/recovery_codes_saver.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using testing_support::await;

namespace {

// The save panel, answered by the test.
class FixedPicker : public SaveFilePicker {
public:
    // Unset means the person cancelled. It is read when the panel is asked, so a test has to set
    // it before calling saveNow().
    std::optional<QString> answer;
    // One entry per request, so the list shows both how often the panel was asked and with which
    // names.
    QStringList asked;
    QCoro::Task<std::optional<QString>> chooseSaveFile(QString proposedName) override {
        asked << proposedName;
        co_return answer;
    }
};

// The file's mode bits (permissions only).
int modeOf(const QString &path) {
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600. A failed stat
    // gives -1, which no real mode can equal, so a missing file fails the comparison.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return int(info.st_mode & 07777);
}

// A file that cannot be opened reads as empty. The text it is compared with has at least a
// heading, so a missing file still fails the check.
QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QStringList kCodes{QStringLiteral("ab12-cd34"), QStringLiteral("ef56-gh78"), QStringLiteral("ij90-kl12")};

} // namespace

class RecoveryCodesSaverTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FixedPicker> picker;
    // Holds a share of the picker through the provider override, while the test keeps its own
    // share to set answers and read the names asked.
    std::unique_ptr<AppFixture> app;
    std::unique_ptr<QTemporaryDir> folder;

    QString pathIn(const QString &name) const { return folder->filePath(name); }
    QDir dir() const { return QDir(folder->path()); }

private slots:
    // Runs before each data row, so rows share no files, answers or login. The picker must exist
    // before the fixture, because the override takes the pointer at construction.
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        picker = std::make_shared<FixedPicker>();
        app = std::make_unique<AppFixture>(std::vector{
            ProviderContainer::overrideWith(saveFilePickerProvider, std::shared_ptr<SaveFilePicker>(picker))});
        QVERIFY(app->settle());
        // The login answer is set up before the login call that needs it. The saver tests hand
        // over only codes, yet expect this address in the heading, so they depend on this login.
        app->acceptLogins(AppFixture::userJson(QStringLiteral("Kovács Anna"), QStringLiteral("anna@example.com")));
        await(app->auth().login(QStringLiteral("anna@example.com"), QStringLiteral("jelszo123")));
        QCOMPARE(app->auth().email(), QStringLiteral("anna@example.com"));
    }
    void cleanup() { app.reset(); }

    void fileText_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QByteArray>("text");
        // The expected text is compared as bytes, so the accents and dashes count in their UTF-8
        // form. Month and day are padded to two digits: 7 March gives "03. 07.".
        QTest::newRow("codes one per line after the heading")
            << "anna@example.com" << QDate(2026, 3, 7) << kCodes
            << QByteArray("VeltrinCRM tartalék kódok – anna@example.com – 2026. 03. 07.\n"
                          "ab12-cd34\nef56-gh78\nij90-kl12\n");
        // An empty list still gives the heading with its line break, and no blank line after it.
        QTest::newRow("no codes: the heading alone")
            << "anna@example.com" << QDate(2026, 12, 20) << QStringList{}
            << QByteArray("VeltrinCRM tartalék kódok – anna@example.com – 2026. 12. 20.\n");
        QTest::newRow("accented address as UTF-8")
            << "éva@example.hu" << QDate(2027, 1, 1) << QStringList{"x"}
            << QByteArray("VeltrinCRM tartalék kódok – éva@example.hu – 2027. 01. 01.\nx\n");
    }
    void fileText() {
        QFETCH(QString, email);
        QFETCH(QDate, date);
        QFETCH(QStringList, codes);
        QFETCH(QByteArray, text);
        QCOMPARE(RecoveryCodesSaver::fileText(email, date, codes), text);
    }

    // A new file, and one that replaces a file others could read: both end up
    // with the codes and readable by their owner only.
    void savesWhereThePersonChose_data() {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("replaces a world-readable file") << true;
    }
    void savesWhereThePersonChose() {
        QFETCH(bool, existing);
        // The bool is formatted as a number: kodok-0.txt for the new file, kodok-1.txt for the
        // replaced one.
        const QString path = pathIn(QStringLiteral("kodok-%1.txt").arg(existing));
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old content that is longer than the new one would ever be, surely longer\n");
            old.close();
            // Set explicitly because the mode of a newly created file depends on the umask.
            // Starting from exactly 0644 makes the later 0600 show that the old file's permissions
            // were not carried over.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        }
        picker->answer = path;
        testing_support::Wired<RecoveryCodesSaver> saver(app->container.get());
        saver.setCodes(kCodes);
        QSignalSpy snack(&saver, &RecoveryCodesSaver::snack);
        // Taken before the save, because midnight may pass while it runs. The file may then carry
        // this date or the one read afterwards, and both are accepted below.
        const QDate before = QDate::currentDate();
        await(saver.saveNow());
        QCOMPARE(picker->asked, QStringList{"veltrincrm-tartalek-kodok.txt"});
        const QByteArray content = contentOf(path);
        QVERIFY2(content == RecoveryCodesSaver::fileText("anna@example.com", before, kCodes) ||
                     content == RecoveryCodesSaver::fileText("anna@example.com", QDate::currentDate(), kCodes),
                 content.constData());
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.at(0).at(0).toString(), QStringLiteral("Kódok fájlba mentve."));
        QVERIFY(!saver.busy());
        // Nothing left beside it (the temporary file took the name).
        QCOMPARE(dir().entryList(QDir::Files).filter(QStringLiteral("kodok-%1").arg(existing)).size(), 1);
    }

    // Cancelling is not an error: the panel was asked once, but there is no message, no listed
    // file, and the saver is no longer busy.
    void cancelledPanelWritesNothing() {
        picker->answer.reset();
        testing_support::Wired<RecoveryCodesSaver> saver(app->container.get());
        saver.setCodes(kCodes);
        QSignalSpy snack(&saver, &RecoveryCodesSaver::snack);
        await(saver.saveNow());
        QCOMPARE(picker->asked.size(), 1);
        QCOMPARE(snack.count(), 0);
        QVERIFY(!saver.busy());
        QVERIFY(dir().entryList(QDir::Files).isEmpty());
    }

    // A failed write says why, in the person's words.
    void failedWriteSaysSo_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("message");
        QTest::newRow("folder that does not exist") << "nincs-ilyen/kodok.txt"
                                                    << "Nem sikerült menteni a fájlt: a mappa nem létezik.";
        QTest::newRow("a folder's own name") << "mappa.txt"
                                             << "Nem sikerült menteni a fájlt: ezen a néven egy mappa van.";
        // The suffix is added before the target is judged: "mappa" becomes "mappa.txt", which is
        // the folder made in the test body, so the message is the same as in the row above.
        QTest::newRow("a folder's name, .txt added") << "mappa"
                                                     << "Nem sikerült menteni a fájlt: ezen a néven egy mappa van.";
    }
    void failedWriteSaysSo() {
        QFETCH(QString, where);
        QFETCH(QString, message);
        QVERIFY(dir().mkpath(QStringLiteral("mappa.txt")));
        picker->answer = pathIn(where);
        testing_support::Wired<RecoveryCodesSaver> saver(app->container.get());
        saver.setCodes(kCodes);
        QSignalSpy snack(&saver, &RecoveryCodesSaver::snack);
        await(saver.saveNow());
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.at(0).at(0).toString(), message);
        QVERIFY(!saver.busy());
        // The failed save must leave the folder in place and not put a file under its name.
        QVERIFY(QFileInfo(pathIn(QStringLiteral("mappa.txt"))).isDir());
    }

    // The codes always land in a text file: ".txt" is added when missing.
    void textSuffixAddedWhenMissing_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no suffix") << "kodok"
                                   << "kodok.txt";
        QTest::newRow(".txt kept") << "kodok.txt"
                                   << "kodok.txt";
        QTest::newRow(".TXT kept") << "KODOK.TXT"
                                   << "KODOK.TXT";
        // A foreign suffix is kept and ".txt" appended, so "kodok.md" becomes "kodok.md.txt" and
        // not "kodok.txt".
        QTest::newRow("another suffix") << "kodok.md"
                                        << "kodok.md.txt";
    }
    void textSuffixAddedWhenMissing() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        picker->answer = pathIn(chosen);
        testing_support::Wired<RecoveryCodesSaver> saver(app->container.get());
        saver.setCodes(kCodes);
        QSignalSpy snack(&saver, &RecoveryCodesSaver::snack);
        await(saver.saveNow());
        QCOMPARE(snack.at(0).at(0).toString(), RecoveryCodesSaver::savedMessage());
        // Comparing the whole listing checks the exact name, letter case included, and that no
        // second file appeared.
        QCOMPARE(dir().entryList(QDir::Files), QStringList{written});
    }

    // The panel opens in the documents folder, or in home when a fresh home has none.
    void panelOpensInTheDocuments_data() {
        QTest::addColumn<bool>("documentsFolder");
        QTest::newRow("the documents folder exists") << true;
        QTest::newRow("no documents folder: home") << false;
    }
    void panelOpensInTheDocuments() {
        QFETCH(bool, documentsFolder);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        // Declared after the temporary home, so it runs first on leaving and the variables are put
        // back before that folder is deleted. It also runs when a failed check returns early.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        qputenv("HOME", QFile::encodeName(home.path()));
        // With no user-dirs.dirs to redirect it, the documents location falls back to Documents
        // under the temporary HOME, whatever the machine's own settings are.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config"))); // no user-dirs.dirs
        if (documentsFolder) QVERIFY(QDir(home.path()).mkdir("Documents"));
        QCOMPARE(FileDialogSavePicker::startFolder(), documentsFolder ? home.filePath("Documents") : home.path());
    }

    // Moving to another folder keeps the name in the panel's name field; a
    // file picked or typed becomes the name kept.
    void panelKeepsTheName() {
        FileDialogSavePicker panel;
        connect(&panel, &FileDialogSavePicker::openRequested, &panel, [&] {
            // Made beforehand so that the third step below points at a real folder.
            QVERIFY(dir().mkpath(QStringLiteral("egyik")));
            const QUrl up = panel.keepName(QUrl::fromLocalFile(folder->path()));
            QCOMPARE(up, QUrl::fromLocalFile(pathIn(QStringLiteral("sajat.txt"))));
            const QUrl typed = panel.keepName(QUrl::fromLocalFile(pathIn(QStringLiteral("masik.txt"))));
            QCOMPARE(typed, QUrl::fromLocalFile(pathIn(QStringLiteral("masik.txt"))));
            // The name typed in the step before is now the one kept, so entering "egyik" gives
            // egyik/masik.txt, not egyik/sajat.txt.
            const QUrl into = panel.keepName(QUrl::fromLocalFile(pathIn(QStringLiteral("egyik"))));
            QCOMPARE(into, QUrl::fromLocalFile(pathIn(QStringLiteral("egyik/masik.txt"))));
            // Answers the request; the await below ends only once the panel has been answered.
            panel.reject();
        });
        await(panel.chooseSaveFile(QStringLiteral("sajat.txt")));
    }

    void desktopPanelAnswers_data() {
        QTest::addColumn<QUrl>("chosen"); // empty: cancelled
        QTest::addColumn<QString>("path");
        QTest::newRow("a local file") << QUrl::fromLocalFile("/tmp/x/kodok.txt") << "/tmp/x/kodok.txt";
        QTest::newRow("cancelled") << QUrl() << "";
        // A URL without a local path cannot be written to, so it counts as no answer, just like
        // cancelling.
        QTest::newRow("not a local file") << QUrl("https://example.com/kodok.txt") << "";
    }
    void desktopPanelAnswers() {
        QFETCH(QUrl, chosen);
        QFETCH(QString, path);
        FileDialogSavePicker panel;
        QUrl proposed;
        // The queued call captures by reference. That holds because await below keeps this
        // function's locals alive until the answer has come.
        connect(&panel, &FileDialogSavePicker::openRequested, &panel, [&](const QUrl &file) {
            proposed = file;
            // The panel answers later, as a dialog does.
            QMetaObject::invokeMethod(
                &panel, [&] { chosen.isEmpty() ? panel.reject() : panel.accept(chosen); }, Qt::QueuedConnection);
        });
        const std::optional<QString> answer = await(panel.chooseSaveFile(QStringLiteral("a.txt")));
        // In the documents folder (home without one).
        QCOMPARE(proposed.fileName(), QStringLiteral("a.txt"));
        QCOMPARE(QFileInfo(proposed.toLocalFile()).absolutePath(),
                 QDir(FileDialogSavePicker::startFolder()).absolutePath());
        QCOMPARE(answer.value_or(QString()), path);
        // value_or makes a missing answer and an empty path look alike, so this second check tells
        // them apart.
        QCOMPARE(answer.has_value(), !path.isEmpty());
    }

    // A panel accepted and then closed answers twice; the request takes the
    // first answer, and the second must not resume a request already answered.
    // A panel that never answers (failed to load, gone) fails the request.
    void aSecondAnswerIsIgnored_data() {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("path");
        QTest::newRow("accepted, then closed") << QStringList{"accept", "reject"} << false << "/tmp/x/first.txt";
        QTest::newRow("accepted, then lost") << QStringList{"accept", "lost"} << false << "/tmp/x/first.txt";
        QTest::newRow("lost, then closed") << QStringList{"lost", "reject"} << true << "";
    }
    void aSecondAnswerIsIgnored() {
        QFETCH(QStringList, answers);
        QFETCH(bool, fails);
        QFETCH(QString, path);
        FileDialogSavePicker panel;
        // The answers are given back to back inside the signal handler, so the second comes before
        // control returns to the event loop.
        connect(&panel, &FileDialogSavePicker::openRequested, &panel, [&] {
            for (const QString &a : answers) {
                if (a == "accept") panel.accept(QUrl::fromLocalFile("/tmp/x/first.txt"));
                if (a == "reject") panel.reject();
                if (a == "lost") panel.panelLost();
            }
        });
        QSignalSpy finished(&panel, &FileDialogSavePicker::finished);
        std::optional<QString> answer;
        bool failed = false;
        // Only a first answer of "lost" is expected to throw; after an accept, the loss comes too
        // late and the path stands.
        try {
            answer = await(panel.chooseSaveFile(QStringLiteral("a.txt")));
        } catch (const SavePanelLost &) {
            failed = true;
        }
        QCOMPARE(failed, fails);
        QCOMPARE(answer.value_or(QString()), path);
        // Lets the event loop run for a moment, so that a late second finished signal would be
        // counted.
        QTest::qWait(20);
        QCOMPARE(finished.count(), 1);
        // With no request open, neither call may emit finished again, so the count stays at 1.
        panel.reject(); // nobody asked
        panel.panelLost();
        QCOMPARE(finished.count(), 1);
    }
};

// Runs under a QCoreApplication, so no display is needed: the panel is exercised through its
// signals and slots alone.
QTEST_GUILESS_MAIN(RecoveryCodesSaverTest)
#include "tst_recovery_codes_saver.moc"
