/*
 * Checks how the device record is put together from two platform callbacks and an identifier kept
 * in the keychain. Most tests seed an in-memory store, build a service over it, await collect()
 * and then compare the record, the stored values and the store's log of reads and writes. A
 * failing store or callback must show up as "unknown" in the record, while deviceId() passes a
 * store error on to its caller. The later tests take the building blocks on their own: the ASCII
 * filter, the random identifier and the platform queries.
 */
#include "async_test.h"
#include "core/device/device_info_service.h"
#include "memory_secure_store.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using testing_support::await;

namespace {

// The order counts: the tests compare this list with record.keys() as a whole, so a missing, extra
// or moved key fails.
const QStringList kKeys = {"platform", "model", "os_version", "app_version", "device_id"};
// 16 bytes written as two digits each; upper-case digits do not match.
const QRegularExpression kHexId(QStringLiteral("^[0-9a-f]{32}$"));

// The callbacks capture copies, so the platform stays usable after the arguments are gone.
DevicePlatform fixedPlatform(QString version, DeviceDescription description) {
    DevicePlatform p;
    p.applicationVersion = [version] { return version; };
    p.describeDevice = [description] { return description; };
    return p;
}

// Every text here is plain ASCII without outer blanks, so it must reach the record unchanged.
DevicePlatform workingPlatform() {
    return fixedPlatform(QStringLiteral("1.2.3+45"),
                         {QStringLiteral("macos"), QStringLiteral("MacBookPro18,3"), QStringLiteral("macOS 14.2.1")});
}

} // namespace

// The store is shared between test and service, so a test can seed it, make it fail and look into
// it after the service has run.
class DeviceInfoServiceTest : public QObject {
    Q_OBJECT

    std::shared_ptr<MemorySecureStore> store;

private slots:
    // Runs before each test function and each data row, so no value, log entry or set failure
    // carries over.
    void init() { store = std::make_shared<MemorySecureStore>(); }

    void recordHasTheFiveKeysInOrder() {
        DeviceInfoService service(store, workingPlatform());
        const DeviceRecord record = await(service.collect());
        QCOMPARE(record.keys(), kKeys);
        QCOMPARE(record.value("platform"), QStringLiteral("macos"));
        QCOMPARE(record.value("model"), QStringLiteral("MacBookPro18,3"));
        QCOMPARE(record.value("os_version"), QStringLiteral("macOS 14.2.1"));
        QCOMPARE(record.value("app_version"), QStringLiteral("1.2.3+45"));
        // The store starts empty, so the identifier is random and only its form can be checked.
        QVERIFY2(kHexId.match(record.value("device_id")).hasMatch(), qPrintable(record.value("device_id")));
    }

    void newIdentifierIsWrittenOnceAndReused() {
        DeviceInfoService first(store, workingPlatform());
        const QString id = await(first.collect()).value("device_id");
        QVERIFY(kHexId.match(id).hasMatch());
        QCOMPARE(store->values.value("device_id"), id);
        // The read comes first; the write follows only because the read found no entry.
        QCOMPARE(store->log, (QStringList{"read:device_id", "write:device_id"}));

        // The next start, with a new service over the same keychain.
        store->log.clear();
        DeviceInfoService second(store, workingPlatform());
        QCOMPARE(await(second.collect()).value("device_id"), id);
        // A single read and no write: the stored identifier was found and left alone.
        QCOMPARE(store->log, QStringList{"read:device_id"});
    }

    void identifierRemovedFromOutsideIsReplaced() {
        DeviceInfoService service(store, workingPlatform());
        const QString id = await(service.collect()).value("device_id");
        store->values.remove("device_id");
        // The same service is asked again, so this also shows that it goes back to the store
        // instead of repeating an identifier held in memory.
        const QString next = await(service.collect()).value("device_id");
        QVERIFY(kHexId.match(next).hasMatch());
        QVERIFY(next != id);
        QCOMPARE(store->values.value("device_id"), next);
    }

    void storedIdentifierIsTakenAsItIs_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("valid id") << "0123456789abcdef0123456789abcdef"
                                  << "0123456789abcdef0123456789abcdef";
        // An empty entry still counts as an entry, so no new identifier is made; the filter then
        // turns the empty text into "unknown" for the record.
        QTest::newRow("empty text is kept, reads unknown") << ""
                                                           << "unknown";
        // U+0001, é, U+007F and the line feed go, the inner blank stays: "ab" + "cd" + " " + "ef".
        // The literal is split because hex digits right after \x01 or \x7f would be read as part
        // of the escape.
        QTest::newRow("junk characters removed") << QString::fromUtf8("ab\x01"
                                                                      "cd\u00e9 \x7f"
                                                                      "ef\n")
                                                 << "abcd ef";
        QTest::newRow("not hex, kept") << "not-an-id"
                                       << "not-an-id";
    }
    void storedIdentifierIsTakenAsItIs() {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        store->values.insert("device_id", stored);
        DeviceInfoService service(store, workingPlatform());
        // The filter works on the way out only: the record gets the cleaned text, the store keeps
        // the raw one.
        QCOMPARE(await(service.collect()).value("device_id"), expected);
        // Never replaced while an entry exists.
        QCOMPARE(store->values.value("device_id"), stored);
        QCOMPARE(store->log, QStringList{"read:device_id"});
    }

    void failedReadGivesUnknownAndWritesNothing() {
        store->failOn("device_id", MemorySecureStore::Read);
        DeviceInfoService service(store, workingPlatform());
        const DeviceRecord record = await(service.collect());
        QCOMPARE(record.keys(), kKeys);
        QCOMPARE(record.value("device_id"), QStringLiteral("unknown"));
        // A failed read is not taken for a missing entry. Writing a new identifier here could
        // overwrite one that is still in the keychain.
        QCOMPARE(store->log, QStringList{"read:device_id"});
        QVERIFY(store->values.isEmpty());
        // Called directly, deviceId() lets the error out; it is collect() that turns it into
        // "unknown".
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, await(service.deviceId()));
    }

    void failedWriteGivesUnknownAndIsRetriedNextStart() {
        store->failOn("device_id", MemorySecureStore::Write);
        DeviceInfoService service(store, workingPlatform());
        QCOMPARE(await(service.collect()).value("device_id"), QStringLiteral("unknown"));
        // The read succeeds and finds nothing, so a write is tried and logged although it fails.
        // The unsaved identifier is not reported, as the next start could not give it again.
        QCOMPARE(store->log, (QStringList{"read:device_id", "write:device_id"}));
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, await(service.deviceId()));

        // The failed write left no entry behind, so the next service makes a new identifier and
        // can now store it.
        store->heal();
        DeviceInfoService next(store, workingPlatform());
        const QString id = await(next.collect()).value("device_id");
        QVERIFY(kHexId.match(id).hasMatch());
        QCOMPARE(store->values.value("device_id"), id);
    }

    // The two callbacks fail independently, so each is tried alone and then both together.
    void platformFailuresFallBackToUnknown_data() {
        QTest::addColumn<bool>("versionFails");
        QTest::addColumn<bool>("descriptionFails");
        QTest::newRow("version") << true << false;
        QTest::newRow("description") << false << true;
        QTest::newRow("both") << true << true;
    }
    void platformFailuresFallBackToUnknown() {
        QFETCH(bool, versionFails);
        QFETCH(bool, descriptionFails);
        DevicePlatform platform = workingPlatform();
        // The two callbacks throw different exception types on purpose of coverage: collect() has
        // to absorb both.
        if (versionFails) platform.applicationVersion = []() -> QString { throw PlatformInfoError("no version"); };
        if (descriptionFails)
            platform.describeDevice = []() -> DeviceDescription { throw std::runtime_error("no description"); };
        // A known identifier allows an exact comparison below.
        store->values.insert("device_id", "0123456789abcdef0123456789abcdef");
        DeviceInfoService service(store, platform);
        const DeviceRecord record = await(service.collect());
        QCOMPARE(record.keys(), kKeys);
        QCOMPARE(record.value("app_version"), versionFails ? QStringLiteral("unknown") : QStringLiteral("1.2.3+45"));
        // The three values come from one callback, so they are lost together. Comparing two
        // booleans checks both directions: "unknown" if the callback failed, and not "unknown" if
        // it worked.
        for (const char *key : {"platform", "model", "os_version"})
            QCOMPARE(record.value(key) == QStringLiteral("unknown"), descriptionFails);
        // Platform failures leave the identifier untouched.
        QCOMPARE(record.value("device_id"), QStringLiteral("0123456789abcdef0123456789abcdef"));
    }

    void everyValueIsPassedThroughAscii() {
        // Accented letters are dropped; a model of only such letters is unknown,
        // a release of only such letters leaves "macOS".
        const DevicePlatform platform =
            fixedPlatform(QString::fromUtf8(" 2.0+7\t"),
                          {QStringLiteral("macos"), QString::fromUtf8("ÉÁŐ"), QString::fromUtf8("macOS éáű")});
        DeviceInfoService service(store, platform);
        const DeviceRecord record = await(service.collect());
        QCOMPARE(record.value("model"), QStringLiteral("unknown"));
        // Dropping the letters leaves "macOS " with a trailing blank, which the trim then removes.
        QCOMPARE(record.value("os_version"), QStringLiteral("macOS"));
        QCOMPARE(record.value("app_version"), QStringLiteral("2.0+7"));
        // The temporary service lives until the end of the whole expression, so it outlasts the
        // await inside it.
        const DeviceRecord empty =
            await(DeviceInfoService(store, fixedPlatform(QString(), {QString(), QString(), QString()})).collect());
        for (const char *key : {"platform", "model", "os_version", "app_version"})
            QCOMPARE(empty.value(key), QStringLiteral("unknown"));
    }

    // The rows pin down the rule: keep U+0020 to U+007E, drop the rest, trim what remains, and
    // give "unknown" if nothing is left.
    void asciiRules_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "MacBookPro18,3"
                               << "MacBookPro18,3";
        QTest::newRow("blank and tilde are the bounds") << "a ~b"
                                                        << "a ~b";
        // Tabs and line breaks are dropped, not replaced by a blank, so the letters close up.
        QTest::newRow("control characters") << QString::fromUtf8("a\tb\nc\rd\x1f"
                                                                 "e")
                                            << "abcde";
        // U+007F lies just above the tilde, the last character that is kept.
        QTest::newRow("delete") << QString::fromUtf8("a\x7f"
                                                     "b")
                                << "ab";
        QTest::newRow("accented letters") << QString::fromUtf8("Gépház Kft") << "Gphz Kft";
        // The emoji takes two UTF-16 units in a QString, and neither may survive.
        QTest::newRow("surrogate pair") << QString::fromUtf8("x\U0001F600y") << "xy";
        QTest::newRow("non-breaking space is not trimmed but dropped") << QString::fromUtf8("\u00a0ab\u00a0") << "ab";
        // The order matters: trimming first would stop at é, and dropping it afterwards would
        // leave "  ab cd" with leading blanks.
        QTest::newRow("trimmed after dropping") << QString::fromUtf8("\t é  ab cd  \n") << "ab cd";
        QTest::newRow("only blanks") << "    "
                                     << "unknown";
        QTest::newRow("only non-ASCII") << QString::fromUtf8("éáőű") << "unknown";
        QTest::newRow("empty") << ""
                               << "unknown";
        // Qt tells a null string from an empty one; both give the same result here.
        QTest::newRow("null") << QString() << "unknown";
        QTest::newRow("macOS with accented release") << QString::fromUtf8("macOS ÁÉ") << "macOS";
    }
    void asciiRules() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(DeviceInfoService::ascii(input), expected);
    }

    void randomHexIs32LowerHexDigits() {
        // Many draws: a byte below 16 must keep its leading zero, so every id
        // stays at 32 digits; and no two ids repeat.
        QSet<QString> seen;
        // Without padding, the byte 0x0a would give "a" and an identifier of 31 digits. About 64%
        // of identifiers contain a byte below 16, so 200 draws are sure to meet the case in
        // practice.
        for (int i = 0; i < 200; ++i) {
            const QString id = DeviceInfoService::randomHex();
            QVERIFY2(kHexId.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        // The set drops duplicates, so the full count means that no identifier came twice.
        QCOMPARE(seen.size(), 200);
    }

    // 4000 draws give 64000 bytes, about 250 for each value, so a value missing by chance is
    // practically impossible.
    void randomHexUsesEveryByteValue() {
        // Uniform over 0..255: over 4000 draws of 16 bytes every value shows up.
        QSet<QString> pairs;
        for (int i = 0; i < 4000; ++i) {
            const QString id = DeviceInfoService::randomHex();
            // Steps of two keep the pairs aligned with the bytes; a pair starting at an odd
            // position would mix the halves of two neighbours and could hide a missing value.
            for (int j = 0; j < 32; j += 2) pairs.insert(id.mid(j, 2));
        }
        QCOMPARE(pairs.size(), 256);
    }

#if defined(Q_OS_LINUX)
    void linuxPlatformDescribesTheDistribution() {
        // Asks the real machine, so the expected texts are read from its own files instead of
        // being fixed.
        const DeviceDescription d = platform_info::describeDevice();
        QCOMPARE(d.platform, QStringLiteral("linux"));
        QFile osRelease(QStringLiteral("/etc/os-release"));
        if (!osRelease.open(QIODevice::ReadOnly)) QSKIP("no /etc/os-release on this machine");
        QString pretty;
        // "PRETTY_NAME=" is 12 characters long, so mid(12) is the value; its quotes are removed.
        // Without such a line `pretty` stays empty, and so must osVersion.
        for (const QByteArray &line : osRelease.readAll().split('\n'))
            if (line.startsWith("PRETTY_NAME="))
                pretty = QString::fromUtf8(line.mid(12)).remove(QLatin1Char('"')).remove(QLatin1Char('\''));
        QCOMPARE(d.osVersion, pretty);
        QFile dmi(QStringLiteral("/sys/class/dmi/id/product_name"));
        // Not every machine offers this file to the user; without it only the general check below
        // applies.
        if (dmi.open(QIODevice::ReadOnly)) QCOMPARE(d.model, QString::fromUtf8(dmi.readAll()).trimmed());
        // Some name for the machine in any case (the host name at the least).
        QVERIFY(!d.model.isEmpty() || QSysInfo::machineHostName().isEmpty());
    }
#endif

    // The firmware's name first; without one the pretty host name, then the host name.
    void linuxModelFallsBackToTheMachinesName_data() {
        QTest::addColumn<QByteArray>("dmi"); // empty: no such file
        QTest::addColumn<QByteArray>("tree");
        QTest::addColumn<QByteArray>("machineInfo");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("model");
        // All four sources have a name here, and the firmware's wins.
        QTest::newRow("firmware names it") << QByteArray("ThinkPad X1\n") << QByteArray("Board\0")
                                           << QByteArray("PRETTY_HOSTNAME=Anna gépe\n") << "anna-pc"
                                           << "ThinkPad X1";
        QTest::newRow("device tree") << QByteArray() << QByteArray("Raspberry Pi 4\0")
                                     << QByteArray("PRETTY_HOSTNAME=x\n") << "pi"
                                     << "Raspberry Pi 4";
        // The key is found on the second line, its quotes are removed, and it goes before the
        // plain host name.
        QTest::newRow("pretty host name, quoted")
            << QByteArray() << QByteArray() << QByteArray("ICON_NAME=computer\nPRETTY_HOSTNAME=\"Anna gépe\"\n")
            << "anna-pc" << QString::fromUtf8("Anna gépe");
        // The firmware file exists but is blank after trimming, so it counts as missing;
        // machine-info has no pretty name either, which leaves the host name.
        QTest::newRow("blank firmware name, host name")
            << QByteArray("  \n") << QByteArray() << QByteArray("CHASSIS=vm\n") << "anna-pc"
            << "anna-pc";
        // The model stays empty at this level; "unknown" is put in only when collect() filters the
        // value.
        QTest::newRow("nothing at all") << QByteArray() << QByteArray() << QByteArray() << ""
                                        << "";
    }
    // Files in a temporary folder take the place of the system's, so the result does not depend on
    // the machine, and the test is not limited to Linux.
    void linuxModelFallsBackToTheMachinesName() {
        QFETCH(QByteArray, dmi);
        QFETCH(QByteArray, tree);
        QFETCH(QByteArray, machineInfo);
        QFETCH(QString, host);
        QFETCH(QString, model);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Empty bytes create no file, which is how a row says that a source is missing. The file
        // closes as the lambda ends, so its content is on disk before linuxModel() reads it.
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            if (bytes.isEmpty()) return;
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        write(QStringLiteral("product_name"), dmi);
        write(QStringLiteral("model"), tree);
        write(QStringLiteral("machine-info"), machineInfo);
        // The host name is passed as a value, so the row decides it and not the machine.
        platform_info::LinuxModelSources sources{dir.filePath(QStringLiteral("product_name")),
                                                 dir.filePath(QStringLiteral("model")),
                                                 dir.filePath(QStringLiteral("machine-info")), host};
        QCOMPARE(platform_info::linuxModel(sources), model);
    }

    void applicationVersionComesFromTheBuild() {
        // A dotted number, a plus sign and a build part: "1.2.3+45" matches, "1.2.3" alone does
        // not.
        static const QRegularExpression form(QStringLiteral("^[0-9]+(\\.[0-9]+)*\\+[0-9A-Za-z.]+$"));
        const QString version = platform_info::applicationVersion();
        QVERIFY2(form.match(version).hasMatch(), qPrintable(version));
    }
};

// No window is opened here, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(DeviceInfoServiceTest)
#include "tst_device_info_service.moc"
