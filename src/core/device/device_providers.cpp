/*
 * Defines two start-up values without a factory; each carries only a message saying that main()
 * must override it.
 */
#include "core/device/device_providers.h"

const Provider<DeviceRecord> deviceInfoProvider("deviceInfoProvider",
                                                std::string("A deviceInfoProvider-t a main()-ben override-olni kell."));
const Provider<QString> ipAddressProvider("ipAddressProvider",
                                          std::string("Az ipAddressProvider-t a main()-ben override-olni kell."));
