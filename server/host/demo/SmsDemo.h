#pragma once
// Demo data of text messages: what the demo requests queued, as a sender would have left it.

#include "Database.h"

namespace fleet::host {

/// Records a result for every message queued before today (mostly 发送成功, a wrong number
/// now and then, 手机号无效！ where the staff record has no mobile), so that the SMS log shows
/// a working office; today's stay waiting for the sender.
void FillSmsDemo(db::Database& db);

} // namespace fleet::host
