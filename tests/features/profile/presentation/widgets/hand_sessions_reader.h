/*
 * Declares a reader that turns text into an optional session list.
 */
#pragma once

#include "features/profile/data/models/active_session.h"

#include <optional>
#include <string_view>

namespace hand_sessions_reader {
std::optional<QList<ActiveSession>> read(std::string_view text);
}
