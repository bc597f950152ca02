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

} // namespace platform_info
