#pragma once
// Text messages: saving the gateway account (53), asking the gateway about it (111), and
// the process's sender, which operations 62 and 63 wake after they may have queued
// messages.

#include "OperationTable.h"

#include <map>

namespace fleet::sms {
class SmsSender;
}

namespace fleet::ops {

/// Registers 53 and 111 and makes 62 and 63 wake the sender; call after the vehicle-use
/// handlers are installed.
void RegisterSmsOperations(std::map<int, OperationHandler>& handlers);

/// The process's sender, reading the database and home folder of `TConn`: started with the
/// server and stopped before it ends. Waking a sender that was not started does nothing.
void StartSmsSender();
void StopSmsSender();
sms::SmsSender& ProcessSmsSender();

} // namespace fleet::ops
