#pragma once

// Registers the C++ types of the account-security views (QR code, two-factor
// dialogs, sessions list) in Veltrin.Core; called once from AppServices.
void registerSecurityQmlTypes();
