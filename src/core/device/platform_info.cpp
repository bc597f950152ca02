#include "core/device/platform_info.h"

#include <QFile>
#include <QSysInfo>

#if defined(Q_OS_MACOS)
#include <sys/sysctl.h>
#include <sys/types.h>
#include <vector>
#endif

namespace {

QString firstLineOf(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Device-tree strings end in NUL; DMI ones in a line break.
    QByteArray data = file.read(4096);
    const qsizetype nul = data.indexOf('\0');
    if (nul >= 0) data.truncate(nul);
    return QString::fromUtf8(data).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// PRETTY_HOSTNAME of a machine-info file (shell-style, optionally quoted).
QString prettyHostName(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray &raw : file.read(65536).split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith("PRETTY_HOSTNAME=")) continue;
        QString value = QString::fromUtf8(line.mid(16)).trimmed();
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value.trimmed();
    }
    return {};
}

} // namespace

namespace platform_info {

QString linuxModel(const LinuxModelSources &sources) {
    for (const QString &found : {firstLineOf(sources.dmiProductName), firstLineOf(sources.deviceTreeModel),
                                 prettyHostName(sources.machineInfo)})
        if (!found.isEmpty()) return found;
    return sources.hostName.trimmed();
}

QString applicationVersion() {
#if defined(VELTRIN_APP_VERSION) && defined(VELTRIN_BUILD_NUMBER)
    const QString name = QStringLiteral(VELTRIN_APP_VERSION);
    const QString build = QStringLiteral(VELTRIN_BUILD_NUMBER);
    if (name.isEmpty() || build.isEmpty()) throw PlatformInfoError("application version not set by the build");
    return name + QLatin1Char('+') + build;
#else
    throw PlatformInfoError("application version not set by the build");
#endif
}

DeviceDescription describeDevice() {
#if defined(Q_OS_MACOS)
    size_t size = 0;
    if (sysctlbyname("hw.model", nullptr, &size, nullptr, 0) != 0 || size == 0)
        throw PlatformInfoError("hw.model unavailable");
    std::vector<char> buffer(size);
    if (sysctlbyname("hw.model", buffer.data(), &size, nullptr, 0) != 0)
        throw PlatformInfoError("hw.model unavailable");
    DeviceDescription d;
    d.platform = QStringLiteral("macos");
    d.model = QString::fromUtf8(buffer.data());
    d.osVersion = QStringLiteral("macOS ") + QSysInfo::productVersion();
    return d;
#elif defined(Q_OS_LINUX)
    DeviceDescription d;
    d.platform = QStringLiteral("linux");
    // DMI on PCs; the device tree on boards without it. Neither in many
    // containers and VMs: the machine's own name then, so that the sessions
    // list does not read "Ismeretlen eszköz".
    LinuxModelSources sources;
    sources.hostName = QSysInfo::machineHostName();
    d.model = linuxModel(sources);
    // PRETTY_NAME of os-release, e.g. "Debian GNU/Linux 12 (bookworm)".
    d.osVersion = QSysInfo::prettyProductName();
    return d;
#else
    throw PlatformInfoError("no device description on this platform");
#endif
}

} // namespace platform_info
