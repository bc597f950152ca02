/*
 * Checks how AppSettings::parse turns a command line and an environment into three addresses, and
 * how a container hands the result out. Two tables drive most of it: one lists input that must be
 * accepted, with the resulting addresses, the other input that must be refused, with the option or
 * variable the message has to name. Both pass their rows through environmentOf() to parse(), which
 * returns an empty optional and fills the error text on failure. The remaining tests cover a bad
 * variable hidden by an option and settings that differ between containers.
 */
#include "core/utils/app_settings.h"

#include <QtTest>

namespace {

// Builds an environment from NAME=value strings. It starts out empty, so variables set on the
// machine running the tests cannot influence a result.
QProcessEnvironment environmentOf(const QStringList &assignments) {
    QProcessEnvironment env;
    // Splits at the first equals sign only; later ones stay in the value. "A=b=c" gives A the
    // value "b=c", and "A=" gives A an empty value.
    for (const QString &a : assignments) env.insert(a.section('=', 0, 0), a.section('=', 1));
    return env;
}

} // namespace

class AppSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void optionBeatsVariableBeatsDefault_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("api");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");

        // The built-in defaults, written out here so that changing one in the settings class fails
        // this test. Rows use these names wherever a setting is expected to keep its default.
        const QString api = "http://127.0.0.1:7015";
        const QString json = "https://api.ipify.org";
        const QString text = "https://icanhazip.com";
        QTest::newRow("defaults") << QStringList{} << QStringList{} << api << json << text;
        QTest::newRow("variables")
            << QStringList{}
            << QStringList{"VELTRIN_API_BASE_URL=https://crm.pelda.hu:8443", "VELTRIN_IP_LOOKUP_JSON_URL=http://10.0.0.1:9000",
                           "VELTRIN_IP_LOOKUP_TEXT_URL=http://10.0.0.2"}
            << "https://crm.pelda.hu:8443" << "http://10.0.0.1:9000" << "http://10.0.0.2";
        // Covers both spellings, the value as a separate argument and the value joined with an
        // equals sign.
        QTest::newRow("options")
            << QStringList{"--api-base-url", "http://localhost:9999", "--ip-lookup-json-url=http://127.0.0.1:1",
                           "--ip-lookup-text-url", "http://127.0.0.1:2"}
            << QStringList{} << "http://localhost:9999" << "http://127.0.0.1:1" << "http://127.0.0.1:2";
        // Each setting is resolved by itself: the base address comes from the option, the text
        // lookup from its variable and the JSON lookup from the default.
        QTest::newRow("option beats variable, per setting")
            << QStringList{"--api-base-url", "http://127.0.0.1:1"}
            << QStringList{"VELTRIN_API_BASE_URL=http://127.0.0.1:2", "VELTRIN_IP_LOOKUP_TEXT_URL=http://127.0.0.1:3"}
            << "http://127.0.0.1:1" << json << "http://127.0.0.1:3";
        QTest::newRow("empty variable counts as unset")
            << QStringList{} << QStringList{"VELTRIN_API_BASE_URL="} << api << json << text;
        // The slash is removed because the result is compared as a string, where an address with
        // and without it would differ.
        QTest::newRow("trailing slash of the base address dropped")
            << QStringList{"--api-base-url", "http://127.0.0.1:7015/"} << QStringList{} << api << json << text;
        // Unlike the base address, a lookup address may have a path, and it must come through
        // unchanged.
        QTest::newRow("lookup address keeps its path")
            << QStringList{"--ip-lookup-text-url", "https://ip.pelda.hu/plain"} << QStringList{} << api << json
            << "https://ip.pelda.hu/plain";
        // Both names resemble the real variable, one without its ending and one without its
        // prefix. The second value is no valid address, so reading it would also fail the parse.
        QTest::newRow("other variables ignored")
            << QStringList{} << QStringList{"VELTRIN_API_BASE=http://x", "API_BASE_URL=nonsense"} << api << json << text;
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
        // parse() expects a full argument list, so a program name goes in front of the row's
        // arguments.
        const auto settings =
            AppSettings::parse(QStringList{"veltrincrm"} + arguments, environmentOf(environment), &error);
        QVERIFY2(settings.has_value(), qPrintable(error));
        QCOMPARE(settings->apiBaseUrl.toString(), api);
        QCOMPARE(settings->ipLookupJsonUrl.toString(), json);
        QCOMPARE(settings->ipLookupTextUrl.toString(), text);
        // Success must leave the error text empty, so a caller does not find a message next to
        // valid settings.
        QVERIFY(error.isEmpty());
    }

    void malformedInputIsRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("named"); // the option or variable the message must name

        QTest::newRow("no scheme") << QStringList{"--api-base-url", "notaurl"} << QStringList{} << "--api-base-url";
        QTest::newRow("host only") << QStringList{"--api-base-url", "127.0.0.1:7015"} << QStringList{}
                                   << "--api-base-url";
        // A well-formed address, refused for its scheme alone; the accepted rows use http and
        // https.
        QTest::newRow("other scheme") << QStringList{"--ip-lookup-json-url", "ftp://example.org"} << QStringList{}
                                      << "--ip-lookup-json-url";
        QTest::newRow("no host") << QStringList{"--ip-lookup-text-url", "http://"} << QStringList{}
                                 << "--ip-lookup-text-url";
        QTest::newRow("blank in host") << QStringList{"--api-base-url", "http://exa mple.org"} << QStringList{}
                                       << "--api-base-url";
        // Ports end at 65535, so 99999 cannot be one.
        QTest::newRow("port out of range") << QStringList{"--api-base-url", "http://127.0.0.1:99999"}
                                           << QStringList{} << "--api-base-url";
        // A lone trailing slash on the base address is dropped, but a real path is an error.
        QTest::newRow("base address with path") << QStringList{"--api-base-url", "http://127.0.0.1:7015/api"}
                                                << QStringList{} << "--api-base-url";
        // A lookup address may carry a path but not a query.
        QTest::newRow("query") << QStringList{"--ip-lookup-json-url", "https://api.ipify.org?format=text"}
                               << QStringList{} << "--ip-lookup-json-url";
        QTest::newRow("credentials") << QStringList{"--api-base-url", "http://user:pw@127.0.0.1"} << QStringList{}
                                     << "--api-base-url";
        // An empty option is an error, whereas an empty variable counts as unset and falls back to
        // the default.
        QTest::newRow("empty option value") << QStringList{"--api-base-url", ""} << QStringList{} << "--api-base-url";
        // When the bad value comes from the environment, the message has to name the variable and
        // not the matching option.
        QTest::newRow("malformed variable") << QStringList{} << QStringList{"VELTRIN_IP_LOOKUP_TEXT_URL=icanhazip"}
                                            << "VELTRIN_IP_LOOKUP_TEXT_URL";
        // A valid option covers its own setting only, so the broken variable of another setting
        // still fails the whole parse.
        QTest::newRow("malformed variable behind a good option")
            << QStringList{"--api-base-url", "http://127.0.0.1:1"} << QStringList{"VELTRIN_IP_LOOKUP_JSON_URL=::"}
            << "VELTRIN_IP_LOOKUP_JSON_URL";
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
        QVERIFY(!settings.has_value());
        // Only the name is required in the message, so its wording can change freely.
        QVERIFY2(error.contains(named), qPrintable(error));
    }

    void badVariableIsIgnoredWhenTheOptionIsGiven() {
        // The option wins, so the variable is never looked at.
        QString error;
        // The same value is refused when given as an option. Here it must do no harm, because
        // option and variable belong to the same setting.
        const auto settings = AppSettings::parse({"veltrincrm", "--api-base-url", "http://127.0.0.1:1"},
                                                 environmentOf({"VELTRIN_API_BASE_URL=notaurl"}), &error);
        QVERIFY2(settings.has_value(), qPrintable(error));
        QCOMPARE(settings->apiBaseUrl.toString(), QStringLiteral("http://127.0.0.1:1"));
    }

    // Each container has its own settings: one fixed at creation, or the defaults.
    void settingsAreFixedPerContainer() {
        // Starts from the defaults and changes one field, enough to tell the two containers apart.
        AppSettings changed;
        changed.apiBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:1234"));
        ProviderContainer fixed({ProviderContainer::overrideWithValue(appSettingsProvider, changed)});
        ProviderContainer plain;
        QCOMPARE(fixed.read(appSettingsProvider).apiBaseUrl, changed.apiBaseUrl);
        // A default-constructed AppSettings holds the defaults, and the override in the other
        // container must not show up here.
        QCOMPARE(plain.read(appSettingsProvider).apiBaseUrl, AppSettings().apiBaseUrl);
    }
};

// Parsing needs no window system, so the test runs with a core application and works without a
// display.
QTEST_GUILESS_MAIN(AppSettingsTest)
#include "tst_app_settings.moc"
