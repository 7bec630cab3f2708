#pragma once
// The audit log "审计日志" (`TFrAuditLog`): sign-ins and administration changes with who,
// from where, when and whether they were done, by keyword and period ("prTAudit_Sel").

#include "ListScreen.h"

namespace fleet::client {

class TFrAuditLog : public TListScreen {
    Q_OBJECT
public:
    explicit TFrAuditLog(QWidget* parent = nullptr);
    static ListScreenConfig Config();
};

} // namespace fleet::client
