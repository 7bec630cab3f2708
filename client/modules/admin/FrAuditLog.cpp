/*
 * Describes the audit log list screen entirely through a `ListScreenConfig`, which the constructor
 * hands to `TListScreen`.
 */
#include "FrAuditLog.h"

namespace fleet::client {

ListScreenConfig TFrAuditLog::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrAuditLog");
    c.caption = QStringLiteral("审计日志");
    c.authCode = QStringLiteral("0910");
    c.selectProc = QStringLiteral("prTAudit_Sel");
    c.args = ListArgs::KeywordUserPeriod;
    c.keywordHint = QStringLiteral("查询关键字：'用户','登录名','地址','操作','内容'");
    c.periodCaption = QStringLiteral("日期");
    // Columns are shown without sum rows; each pair is a caption and a width in pixels.
    c.columns = ColumnsWithoutSums({{u"编号", 60},
                                    {u"时间", 140},
                                    {u"用户", 80},
                                    {u"登录名", 80},
                                    {u"地址", 110},
                                    {u"操作", 80},
                                    {u"内容", 360},
                                    {u"结果", 50}});
    // Printing is checked against its own authority code, apart from the screen's "0910".
    c.actionAuth.print = QStringLiteral("091001");
    c.helpKeyword = QStringLiteral("审计日志");
    c.hint = QStringLiteral("审计日志");
    return c;
}

// `Config()` builds a fresh configuration for each screen instance.
TFrAuditLog::TFrAuditLog(QWidget* parent) : TListScreen(Config(), parent) {}

} // namespace fleet::client
