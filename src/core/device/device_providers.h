#pragma once

#include "core/device/device_record.h"
#include "core/utils/provider_container.h"

#include <QString>

// Fixed by start-up; they cannot compute their value themselves.
extern const Provider<DeviceRecord> deviceInfoProvider;
extern const Provider<QString> ipAddressProvider;
