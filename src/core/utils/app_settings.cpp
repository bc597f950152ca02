#include "core/utils/app_settings.h"

#include <QCommandLineParser>
#include <QHostAddress>

namespace {

struct SettingEntry {
    QString option; // without the leading dashes
    QString variable;
    // Pointer to member: parse() writes the result through it, and reads the default from a fresh
    // AppSettings as the example in its error message.
    QUrl AppSettings::*field;
    bool baseAddress; // scheme, host and port only: endpoint paths are appended to it
};

const QList<SettingEntry> &settingEntries() {
    static const QList<SettingEntry> entries = {
        {QStringLiteral("api-base-url"), QStringLiteral("VELTRIN_API_BASE_URL"), &AppSettings::apiBaseUrl, true},
        {QStringLiteral("ip-lookup-json-url"), QStringLiteral("VELTRIN_IP_LOOKUP_JSON_URL"),
         &AppSettings::ipLookupJsonUrl, false},
        {QStringLiteral("ip-lookup-text-url"), QStringLiteral("VELTRIN_IP_LOOKUP_TEXT_URL"),
         &AppSettings::ipLookupTextUrl, false},
    };
    return entries;
}

QString usage() {
    QString text = QStringLiteral("Használat: veltrincrm");
    for (const auto &entry : settingEntries()) text += QStringLiteral(" [--%1 CÍM]").arg(entry.option);
    return text;
}

// Plain http carries passwords, codes and the token readable on the wire, so it
// may only reach this machine. QUrl has already folded the host to lower case and
// IPv4 forms like 0x7f000001 or 127.1 to dotted decimal; a name other than
// "localhost" itself (say "localhost." or "127.0.0.1.example") goes to DNS.
bool isLoopbackHost(const QString &host) {
    if (host == QLatin1String("localhost")) return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

// The reason an address is refused, or an empty text when it is fine.
QString problemWith(const QUrl &url, bool baseAddress) {
    if (!url.isValid()) return QStringLiteral("nem értelmezhető cím");
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QStringLiteral("http:// vagy https:// kezdetű cím kell");
    if (url.host().isEmpty()) return QStringLiteral("hiányzik a gép neve");
    if (!url.userInfo().isEmpty()) return QStringLiteral("felhasználónév és jelszó nem adható meg a címben");
    if (url.hasQuery() || url.hasFragment()) return QStringLiteral("a cím nem tartalmazhat ? vagy # utáni részt");
    if (baseAddress && !url.path().isEmpty() && url.path() != QLatin1String("/"))
        return QStringLiteral("csak séma, gépnév és port adható meg, útvonal nélkül");
    if (scheme == QLatin1String("http") && !isLoopbackHost(url.host()))
        return QStringLiteral("titkosítatlan http:// cím csak a helyi gépre mutathat (localhost, 127.0.0.0/8, ::1), "
                              "más gépnél https:// kell");
    return {};
}

} // namespace

const Provider<AppSettings> appSettingsProvider("appSettingsProvider",
                                                [](ProviderContainer &) { return std::make_shared<AppSettings>(); });

std::optional<AppSettings> AppSettings::parse(const QStringList &arguments, const QProcessEnvironment &environment,
                                              QString *error) {
    const auto fail = [error](const QString &message) -> std::optional<AppSettings> {
        if (error) *error = message;
        return std::nullopt;
    };

    QCommandLineParser parser;
    for (const auto &entry : settingEntries())
        parser.addOption(QCommandLineOption(entry.option, QString(), QStringLiteral("url")));
    // parse() only reports failure, where process() would print the error and exit by itself.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString name = unknown.first();
            return fail(QStringLiteral("Ismeretlen kapcsoló: %1%2\n%3")
                            .arg(name.size() > 1 ? QStringLiteral("--") : QStringLiteral("-"), name, usage()));
        }
        // A missing value leaves no unknown name behind, so it is recognised by a known option
        // standing last. The size check keeps the program name from being taken for one.
        for (const auto &entry : settingEntries())
            if (arguments.size() > 1 && arguments.last() == QStringLiteral("--") + entry.option)
                return fail(QStringLiteral("Hiányzik a cím a(z) --%1 kapcsoló után.\n%2").arg(entry.option, usage()));
        return fail(QStringLiteral("Hibás parancssor: %1\n%2").arg(parser.errorText(), usage()));
    }

    AppSettings settings;
    for (const auto &entry : settingEntries()) {
        QString text;
        QString source;
        if (parser.isSet(entry.option)) {
            text = parser.value(entry.option);
            source = QStringLiteral("--") + entry.option;
        } else if (!environment.value(entry.variable).isEmpty()) {
            // An empty variable counts as not set.
            text = environment.value(entry.variable);
            source = entry.variable;
        } else {
            continue; // the default stays
        }
        // Strict mode refuses malformed characters instead of repairing them. A variable holding
        // only blanks counts as set, is trimmed to nothing and fails.
        QUrl url(text.trimmed(), QUrl::StrictMode);
        const QString problem = problemWith(url, entry.baseAddress);
        // The texts go in through one arg() call, so a "%2" inside the typed address is not taken
        // for a placeholder.
        if (!problem.isEmpty())
            return fail(QStringLiteral("Érvénytelen cím (%1): \"%2\" – %3. Példa: %4")
                            .arg(source, text, problem, (AppSettings().*entry.field).toString()));
        // Endpoint paths are appended to the base address: keep it without the slash.
        if (entry.baseAddress) url.setPath(QString());
        settings.*entry.field = url;
    }
    return settings;
}
