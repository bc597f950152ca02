/*
 * Checks how AppSettings::parse turns an argument list and an environment into three addresses,
 * and which inputs it refuses. Table rows supply both inputs, and the test functions compare
 * either the resulting addresses or parts of the error text. One group covers precedence, one
 * malformed input, and one the limits on plain http, which are tried on each setting by option and
 * by variable. The last test leaves parse aside and reads the settings through ProviderContainer.
 */
#include "core/utils/app_settings.h"

#include <QtTest>

namespace {

// Starts from an empty environment, so variables set on the test machine cannot reach parse. The
// split is at the first equals sign only: later ones stay in the value, and "NAME=" inserts NAME
// with an empty value rather than leaving it out.
QProcessEnvironment environmentOf(const QStringList &assignments) {
    QProcessEnvironment env;
    for (const QString &a : assignments) env.insert(a.section('=', 0, 0), a.section('=', 1));
    return env;
}

} // namespace

// Qt Test finds the private slots through the meta-object. A slot ending in _data fills the table,
// and the slot of the same name without the suffix then runs once per row, so the two must keep
// matching names and column names.
class AppSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void optionBeatsVariableBeatsDefault_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("api");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");

        // The defaults are spelled out here instead of being read from AppSettings, so changing a
        // default there makes these rows fail.
        const QString api = "http://127.0.0.1:7015";
        const QString json = "https://api.ipify.org";
        const QString text = "https://icanhazip.com";
        QTest::newRow("defaults") << QStringList{} << QStringList{} << api << json << text;
        QTest::newRow("variables") << QStringList{}
                                   << QStringList{"VELTRIN_API_BASE_URL=https://crm.pelda.hu:8443",
                                                  "VELTRIN_IP_LOOKUP_JSON_URL=https://10.0.0.1:9000",
                                                  "VELTRIN_IP_LOOKUP_TEXT_URL=http://127.0.0.2"}
                                   << "https://crm.pelda.hu:8443"
                                   << "https://10.0.0.1:9000"
                                   << "http://127.0.0.2";
        QTest::newRow("options") << QStringList{"--api-base-url", "http://localhost:9999",
                                                "--ip-lookup-json-url=http://127.0.0.1:1", "--ip-lookup-text-url",
                                                "http://127.0.0.1:2"}
                                 << QStringList{} << "http://localhost:9999"
                                 << "http://127.0.0.1:1"
                                 << "http://127.0.0.1:2";
        // Each setting is resolved on its own: the base address comes from the option although its
        // variable is set too, the JSON address falls back to its default, and the text address
        // comes from its variable.
        QTest::newRow("option beats variable, per setting")
            << QStringList{"--api-base-url", "http://127.0.0.1:1"}
            << QStringList{"VELTRIN_API_BASE_URL=http://127.0.0.1:2", "VELTRIN_IP_LOOKUP_TEXT_URL=http://127.0.0.1:3"}
            << "http://127.0.0.1:1" << json << "http://127.0.0.1:3";
        // The variable is present with an empty value here, which must give the default and no
        // error. An empty option value is treated differently and is refused in the malformed
        // rows.
        QTest::newRow("empty variable counts as unset")
            << QStringList{} << QStringList{"VELTRIN_API_BASE_URL="} << api << json << text;
        // The expected text has no slash at the end, so the stored base address has one form
        // whichever way it was typed.
        QTest::newRow("trailing slash of the base address dropped")
            << QStringList{"--api-base-url", "http://127.0.0.1:7015/"} << QStringList{} << api << json << text;
        // Only the base address has to be a bare origin. A lookup address may point at a path,
        // which must come through unchanged.
        QTest::newRow("lookup address keeps its path")
            << QStringList{"--ip-lookup-text-url", "https://ip.pelda.hu/plain"} << QStringList{} << api << json
            << "https://ip.pelda.hu/plain";
        // Both names resemble the real variable, one cut short and one without its prefix. Their
        // values would be refused or show up in the result if names were matched loosely.
        QTest::newRow("other variables ignored")
            << QStringList{} << QStringList{"VELTRIN_API_BASE=http://x", "API_BASE_URL=nonsense"} << api << json
            << text;
        // A repeated option is no error: the later value replaces the earlier one.
        QTest::newRow("last option wins")
            << QStringList{"--api-base-url", "http://127.0.0.1:1", "--api-base-url", "http://127.0.0.1:2"}
            << QStringList{} << "http://127.0.0.1:2" << json << text;
    }
    void optionBeatsVariableBeatsDefault() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QString, api);
        QFETCH(QString, json);
        QFETCH(QString, text);
        QString error;
        // The first list entry stands for the program name, so the row's own arguments begin at
        // the second, as on a real command line.
        const auto settings =
            AppSettings::parse(QStringList{"veltrincrm"} + arguments, environmentOf(environment), &error);
        QVERIFY2(settings.has_value(), qPrintable(error));
        QCOMPARE(settings->apiBaseUrl.toString(), api);
        QCOMPARE(settings->ipLookupJsonUrl.toString(), json);
        QCOMPARE(settings->ipLookupTextUrl.toString(), text);
        // Success must leave the message empty, so a caller never sees a leftover text beside
        // valid settings.
        QVERIFY(error.isEmpty());
    }

    void malformedInputIsRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("named"); // the option or variable the message must name

        QTest::newRow("no scheme") << QStringList{"--api-base-url", "notaurl"} << QStringList{} << "--api-base-url";
        // A scheme has to begin with a letter, so the digits before the colon cannot be read as
        // one and the address has no scheme at all.
        QTest::newRow("host only") << QStringList{"--api-base-url", "127.0.0.1:7015"} << QStringList{}
                                   << "--api-base-url";
        QTest::newRow("other scheme") << QStringList{"--ip-lookup-json-url", "ftp://example.org"} << QStringList{}
                                      << "--ip-lookup-json-url";
        // The scheme is fine but nothing follows it, so a check of the scheme alone would let this
        // through.
        QTest::newRow("no host") << QStringList{"--ip-lookup-text-url", "http://"} << QStringList{}
                                 << "--ip-lookup-text-url";
        QTest::newRow("blank in host") << QStringList{"--api-base-url", "http://exa mple.org"} << QStringList{}
                                       << "--api-base-url";
        // Ports end at 65535, so 99999 cannot be one.
        QTest::newRow("port out of range")
            << QStringList{"--api-base-url", "http://127.0.0.1:99999"} << QStringList{} << "--api-base-url";
        // A lone slash is dropped, but a real path on the base address is an error rather than
        // being cut off silently.
        QTest::newRow("base address with path")
            << QStringList{"--api-base-url", "http://127.0.0.1:7015/api"} << QStringList{} << "--api-base-url";
        // A lookup address may have a path but no query, even though the scheme and host here are
        // acceptable.
        QTest::newRow("query") << QStringList{"--ip-lookup-json-url", "https://api.ipify.org?format=text"}
                               << QStringList{} << "--ip-lookup-json-url";
        QTest::newRow("credentials") << QStringList{"--api-base-url", "http://user:pw@127.0.0.1"} << QStringList{}
                                     << "--api-base-url";
        QTest::newRow("empty option value") << QStringList{"--api-base-url", ""} << QStringList{} << "--api-base-url";
        // The value came from the environment, so the message must name the variable and not the
        // option for the same setting.
        QTest::newRow("malformed variable")
            << QStringList{} << QStringList{"VELTRIN_IP_LOOKUP_TEXT_URL=icanhazip"} << "VELTRIN_IP_LOOKUP_TEXT_URL";
        // The good option covers only the base address. The JSON variable has no option above it,
        // so it is still read and its bad value fails the whole parse.
        QTest::newRow("malformed variable behind a good option")
            << QStringList{"--api-base-url", "http://127.0.0.1:1"} << QStringList{"VELTRIN_IP_LOOKUP_JSON_URL=::"}
            << "VELTRIN_IP_LOOKUP_JSON_URL";
        // A mistyped option must stop the parse. If it were skipped, the program would run on the
        // default address unnoticed.
        QTest::newRow("unknown option") << QStringList{"--api-url", "http://127.0.0.1"} << QStringList{} << "--api-url";
        QTest::newRow("option without value") << QStringList{"--api-base-url"} << QStringList{} << "--api-base-url";
    }
    void malformedInputIsRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QString, named);
        QString error;
        const auto settings =
            AppSettings::parse(QStringList{"veltrincrm"} + arguments, environmentOf(environment), &error);
        // One bad setting yields no settings at all, not a partly filled object.
        QVERIFY(!settings.has_value());
        // Only the name of the source is required in the message, so the rest of its wording may
        // change without breaking these rows.
        QVERIFY2(error.contains(named), qPrintable(error));
    }

    // Plain http sends the password, the codes and the token readable on the wire:
    // every address setting takes it only towards this machine.
    void plainHttpOnlyToThisMachine_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("stored"); // as kept when accepted; empty = refused
        QTest::addColumn<QString>("problem"); // part of the message when refused

        // Hungarian for "only to the local machine". Rows that expect this text must fail because
        // of where the host points, not because of some other rule.
        const QString plain = "csak a helyi gépre";
        // Accepted: loopback in any spelling QUrl folds to a loopback address.
        QTest::newRow("127.0.0.1") << "http://127.0.0.1:7015"
                                   << "http://127.0.0.1:7015" << QString();
        QTest::newRow("elsewhere in 127/8") << "http://127.8.9.10"
                                            << "http://127.8.9.10" << QString();
        QTest::newRow("top of 127/8") << "http://127.255.255.254:1"
                                      << "http://127.255.255.254:1" << QString();
        QTest::newRow("localhost") << "http://localhost:9999"
                                   << "http://localhost:9999" << QString();
        // Scheme and host are kept in lower case, so the stored text differs from the typed one.
        QTest::newRow("upper-case scheme and name") << "HTTP://LOCALHOST:1"
                                                    << "http://localhost:1" << QString();
        QTest::newRow("::1") << "http://[::1]:7015"
                             << "http://[::1]:7015" << QString();
        QTest::newRow("::1 written out") << "http://[0:0:0:0:0:0:0:1]"
                                         << "http://[::1]" << QString();
        QTest::newRow("v4-mapped loopback") << "http://[::ffff:127.0.0.1]"
                                            << "http://[::ffff:127.0.0.1]" << QString();
        // The hex number is one 32-bit address: 7f is 127, followed by two zero bytes and 01. The
        // stored form is the dotted one.
        QTest::newRow("hex loopback") << "http://0x7f000001:7015"
                                      << "http://127.0.0.1:7015" << QString();
        // In a shortened address the last number fills the remaining bytes, so 127.1 gets two
        // zeros in the middle.
        QTest::newRow("short loopback") << "http://127.1"
                                        << "http://127.0.0.1" << QString();
        // https goes anywhere.
        QTest::newRow("https name") << "https://crm.pelda.hu"
                                    << "https://crm.pelda.hu" << QString();
        QTest::newRow("https upper case") << "HTTPS://CRM.PELDA.HU:8443"
                                          << "https://crm.pelda.hu:8443" << QString();
        QTest::newRow("https private address") << "https://10.0.0.1"
                                               << "https://10.0.0.1" << QString();
        QTest::newRow("https loopback") << "https://127.0.0.1:8443"
                                        << "https://127.0.0.1:8443" << QString();
        // Refused: names and addresses that leave the machine, or may.
        QTest::newRow("remote name") << "http://crm.pelda.hu" << QString() << plain;
        // The scheme must be compared without regard to case, or this spelling would slip past the
        // plain http rule.
        QTest::newRow("mixed-case scheme") << "HtTp://crm.pelda.hu" << QString() << plain;
        // This is a DNS name that merely begins with loopback digits; comparing the start of the
        // text would accept it.
        QTest::newRow("loopback-looking name") << "http://127.0.0.1.evil.com" << QString() << plain;
        // Of the names, only the exact word localhost is accepted over plain http. The trailing
        // dot here, and the extra labels in the next two rows, make it a different name.
        QTest::newRow("localhost with a dot") << "http://localhost." << QString() << plain;
        QTest::newRow("name under localhost") << "http://app.localhost" << QString() << plain;
        QTest::newRow("localhost as a label") << "http://localhost.pelda.hu" << QString() << plain;
        QTest::newRow("private address") << "http://10.0.0.1:9000" << QString() << plain;
        QTest::newRow("LAN address") << "http://192.168.1.23:7015" << QString() << plain;
        QTest::newRow("any address") << "http://0.0.0.0:7015" << QString() << plain;
        // A single 0 is short for the all-zero address, which is not in 127/8.
        QTest::newRow("short any address") << "http://0" << QString() << plain;
        QTest::newRow("v6 any") << "http://[::]:7015" << QString() << plain;
        QTest::newRow("v6 link-local") << "http://[fe80::1]" << QString() << plain;
        // The mapped form alone is not enough; the IPv4 address inside it decides, and this one is
        // private, not loopback.
        QTest::newRow("v4-mapped remote") << "http://[::ffff:10.0.0.1]" << QString() << plain;
        // Here 0a is 10, so the number is a private address written in hex.
        QTest::newRow("hex remote") << "http://0x0a000001" << QString() << plain;
        // Tricks that put a loopback text outside the host.
        QTest::newRow("loopback as user name") << "http://127.0.0.1@evil.com" << QString() << "felhasználónév";
        // The host really is loopback in this row, yet a user name is refused by itself, and the
        // message says so.
        QTest::newRow("remote as user name") << "http://evil.com%2f@127.0.0.1" << QString() << "felhasználónév";
        // The # ends the host part, so what looks like a loopback host after the @ is only a
        // fragment. The ? in the next row does the same with a query.
        QTest::newRow("loopback behind #") << "http://evil.com#@127.0.0.1" << QString() << "? vagy #";
        QTest::newRow("loopback behind ?") << "http://evil.com?@127.0.0.1" << QString() << "? vagy #";
        // The C++ escape puts a single backslash in the address. The expected message says that
        // the address cannot be interpreted, so no host is guessed from it.
        QTest::newRow("backslash") << "http://evil.com\\@127.0.0.1" << QString() << "nem értelmezhető";
    }
    // Runs each address six times, through three settings and two sources. A failed check returns
    // from the function, so the first failure ends the row.
    void plainHttpOnlyToThisMachine() {
        QFETCH(QString, address);
        QFETCH(QString, stored);
        QFETCH(QString, problem);
        struct Setting {
            QString option;
            QString variable;
            // A pointer to member lets one loop read whichever address belongs to the option and
            // variable beside it.
            QUrl AppSettings::*field;
        };
        const Setting settings[] = {
            {"--api-base-url", "VELTRIN_API_BASE_URL", &AppSettings::apiBaseUrl},
            {"--ip-lookup-json-url", "VELTRIN_IP_LOOKUP_JSON_URL", &AppSettings::ipLookupJsonUrl},
            {"--ip-lookup-text-url", "VELTRIN_IP_LOOKUP_TEXT_URL", &AppSettings::ipLookupTextUrl},
        };
        for (const Setting &setting : settings) {
            // Through the option and through the variable: the same rule, the message names the source.
            const QList<std::pair<QStringList, QStringList>> ways = {
                {{setting.option, address}, {}},
                {{}, {setting.variable + "=" + address}},
            };
            for (const auto &[arguments, environment] : ways) {
                // An empty argument list means that this round goes through the variable, so that
                // is the name the message must contain.
                const QString named = arguments.isEmpty() ? setting.variable : setting.option;
                QString error;
                const auto parsed =
                    AppSettings::parse(QStringList{"veltrincrm"} + arguments, environmentOf(environment), &error);
                if (stored.isEmpty()) {
                    QVERIFY2(!parsed.has_value(), qPrintable(named + " took " + address));
                    QVERIFY2(error.contains(named), qPrintable(error));
                    QVERIFY2(error.contains(problem), qPrintable(error));
                } else {
                    QVERIFY2(parsed.has_value(), qPrintable(named + ": " + error));
                    // The outer parentheses are needed because the member call binds tighter than
                    // the pointer-to-member operator.
                    QCOMPARE((*parsed.*setting.field).toString(), stored);
                }
            }
        }
    }

    void badVariableIsIgnoredWhenTheOptionIsGiven() {
        // The option wins, so the variable is never looked at.
        QString error;
        // Unlike the row with a malformed variable behind a good option, both sources here belong
        // to the same setting.
        const auto settings = AppSettings::parse({"veltrincrm", "--api-base-url", "http://127.0.0.1:1"},
                                                 environmentOf({"VELTRIN_API_BASE_URL=notaurl"}), &error);
        QVERIFY2(settings.has_value(), qPrintable(error));
        QCOMPARE(settings->apiBaseUrl.toString(), QStringLiteral("http://127.0.0.1:1"));
    }

    // Each container has its own settings: one fixed at creation, or the defaults.
    void settingsAreFixedPerContainer() {
        AppSettings changed;
        changed.apiBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:1234"));
        // Both containers exist at the same time, so an override that leaked into shared state
        // would show up in the plain one.
        ProviderContainer fixed({ProviderContainer::overrideWithValue(appSettingsProvider, changed)});
        ProviderContainer plain;
        QCOMPARE(fixed.read(appSettingsProvider).apiBaseUrl, changed.apiBaseUrl);
        QCOMPARE(plain.read(appSettingsProvider).apiBaseUrl, AppSettings().apiBaseUrl);
    }
};

// Runs without a GUI application. The generated moc file is included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(AppSettingsTest)
#include "tst_app_settings.moc"
