// The checks a send request makes before anything is sent.
#pragma once

#include "app/app_state.h"

#include <QString>
#include <optional>

// RFC 5321's limits on an address: octets before the "@" and after it.
inline constexpr int maxAddressLocalPart = 64;
inline constexpr int maxAddressDomain = 255;

// Whether an address keeps within those limits (it need not hold an "@" to be measured).
bool addressWithinLimits(QStringView address);

// The message of the first check that fails, or nothing when the send may go ahead.
std::optional<QString> sendRequestRefusal(const QString& recipient, const AppState& state,
                                          const QString& subject = QString(),
                                          const QString& body = QString());
