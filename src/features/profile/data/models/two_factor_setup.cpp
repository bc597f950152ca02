/*
 * Reads the setup record through firstText, so numbers become text and absent fields become empty
 * strings.
 */
#include "features/profile/data/models/two_factor_setup.h"

#include "features/profile/data/models/json_reading.h"

TwoFactorSetup TwoFactorSetup::fromJson(const nlohmann::ordered_json &object) {
    using profile_json::firstText;
    return TwoFactorSetup(firstText(object, {"secret", "key"}), firstText(object, {"otpauth_uri", "otpauthUri", "uri"}));
}
