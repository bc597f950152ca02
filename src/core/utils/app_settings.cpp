#include "core/utils/app_settings.h"

namespace {
AppSettings &instance() {
    static AppSettings settings;
    return settings;
}
} // namespace

const AppSettings &AppSettings::current() { return instance(); }

void AppSettings::setCurrent(const AppSettings &settings) { instance() = settings; }

std::optional<AppSettings> AppSettings::parse(const QStringList &, const QProcessEnvironment &, QString *) {
    // Filled in by start-up work; defaults until then.
    return AppSettings{};
}
