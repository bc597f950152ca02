/*
 * Reads the two-factor secret and URI from a JSON object, trying each field's keys in order.
 */
#include "features/profile/data/models/two_factor_setup.h"

#include "core/utils/json_keys.h"

TwoFactorSetup TwoFactorSetup::fromJson(const nlohmann::ordered_json &object) {
    using json_keys::firstText;
    return TwoFactorSetup(firstText(object, {"secret", "key"}),
                          firstText(object, {"otpauth_uri", "otpauthUri", "uri"}));
}
