#pragma once

#include "core/utils/provider_container.h"

#include <QProcessEnvironment>
#include <QStringList>
#include <QUrl>

#include <optional>

// The three settings: command-line option, else environment variable, else default.
struct AppSettings {
    QUrl apiBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:7015"));
    QUrl ipLookupJsonUrl = QUrl(QStringLiteral("https://api.ipify.org"));
    QUrl ipLookupTextUrl = QUrl(QStringLiteral("https://icanhazip.com"));

    // Reads `arguments` (argv, program name first) and `environment`. On a
    // malformed address or an unknown option returns no value and sets `error`
    // to a message for stderr. An address must be http(s) with a host; the
    // backend's base address also takes no path (it is kept without one).
    static std::optional<AppSettings> parse(const QStringList &arguments, const QProcessEnvironment &environment,
                                            QString *error);
};

// The settings of this run, fixed into the container at start (like the device
// record). A container created without them has the defaults.
extern const Provider<AppSettings> appSettingsProvider;
