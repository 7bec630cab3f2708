/*
 * Configures the text-message log as a list screen. Config builds the settings that the
 * TListScreen base receives at construction. SelectArguments then supplies the select procedure's
 * arguments from the keyword and the date boxes EBedt and EEndt.
 */
#include "FrQSendSm.h"

#include "DateEdit.h"

#include <QLineEdit>

namespace fleet::client {

namespace {

// An invalid date gives an empty string instead of a formatted one. A valid date is written as a
// four-digit year, then a zero-padded month and day, joined by hyphens.
QString DateText(const TDateEdit* box) {
    const QDate date = box->date();
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

ListScreenConfig TFrQSendSm::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrQSendSm");
    c.caption = QStringLiteral("短信发送报表");
    c.authCode = QStringLiteral("0805");
    c.selectProc = QStringLiteral("prQSendSm_Sel");
    c.args = ListArgs::KeywordUserPeriod;
    c.keywordHint = QStringLiteral("查询关键字：'接收人','短信内容'");
    c.periodCaption = QStringLiteral("起始日期");
    c.columns = ColumnsWithoutSums({{u"编号", 70},
                                    {u"日期", 140},
                                    {u"接收人", 80},
                                    {u"手机号", 110},
                                    {u"短信内容", 300},
                                    {u"说明", 120}});
    // Opening the log is the right to read and print it.
    c.actionAuth.print = QStringLiteral("0805");
    c.helpKeyword = QStringLiteral("短信发送报表");
    c.hint = QStringLiteral("短信发送报表");
    return c;
}

// Config() runs before the base constructor, so the base receives the finished configuration.
TFrQSendSm::TFrQSendSm(QWidget* parent) : TListScreen(Config(), parent) {}

QStringList TFrQSendSm::SelectArguments(const QString& keyword) const {
    return {keyword, DateText(EBedt), DateText(EEndt)};
}

} // namespace fleet::client
