// The checks a send request makes before the send window opens, in their order.
#pragma once

#include "app/outgoing_mail.h"

#include <QString>
#include <optional>

// The message of the first check that fails, or nothing when the send may go ahead.
std::optional<QString> sendRequestRefusal(const OutgoingMail& mail);
