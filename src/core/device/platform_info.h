#pragma once

#include <QString>

#include <stdexcept>

// What the operating system reports about the machine, already in the form the
// device record uses (platform word, hardware model, "macOS 14.2" or the Linux
// distribution's pretty name).
struct DeviceDescription {
    QString platform;
    QString model;
    QString osVersion;
};

class PlatformInfoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace platform_info {

// Version name "+" build number, from the build. Throws PlatformInfoError when
// the build did not provide them.
QString applicationVersion();

// Throws PlatformInfoError when the platform cannot describe itself.
DeviceDescription describeDevice();

// Where Linux names the machine: the firmware's product name (DMI), the
// device tree's model, then the pretty host name (PRETTY_HOSTNAME of the
// machine-info file), then `hostName`. Empty when none of them has one.
struct LinuxModelSources {
    QString dmiProductName = QStringLiteral("/sys/class/dmi/id/product_name");
    QString deviceTreeModel = QStringLiteral("/sys/firmware/devicetree/base/model");
    QString machineInfo = QStringLiteral("/etc/machine-info");
    QString hostName;
};
QString linuxModel(const LinuxModelSources &sources);

} // namespace platform_info
