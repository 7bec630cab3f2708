#pragma once
// The text-message log "短信发送报表" (`TFrQSendSm`): every queued message with its recipient,
// number, text and the result the sender recorded, by keyword (recipient, text) and period
// ("prQSendSm_Sel").

#include "ListScreen.h"

namespace fleet::client {

class TFrQSendSm : public TListScreen {
    Q_OBJECT
public:
    explicit TFrQSendSm(QWidget* parent = nullptr);
    static ListScreenConfig Config();

    /// keyword, first date, last date.
    QStringList SelectArguments(const QString& keyword) const override;
};

} // namespace fleet::client
