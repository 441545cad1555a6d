// The checks a send request makes before anything is sent.
#pragma once

#include "app/app_state.h"

#include <QString>
#include <optional>

// The message of the first check that fails, or nothing when the send may go ahead.
std::optional<QString> sendRequestRefusal(const QString& recipient, const AppState& state);
