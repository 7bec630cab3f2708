#pragma once
// The fixed texts the server answers with. Clients and tests compare them, so
// they live in one place.

#include <QString>

namespace fleet::ops {

inline QString MsgBadRecord() {
    return QStringLiteral("提交数据错误，请核查！");
}
inline QString MsgStatementFailed() {
    return QStringLiteral("提交数据异常！");
}
inline QString MsgConnectionDown() {
    return QStringLiteral("应用服务器连接异常,请重新启用应用服务器！");
}
inline QString MsgNotSignedIn() {
    return QStringLiteral("请先登录系统！");
}
inline QString MsgOperationDone() {
    return QStringLiteral("操作成功!");
}
inline QString MsgOperationFailed() {
    return QStringLiteral("操作失败!");
}
inline QString MsgCountFailed() {
    return QStringLiteral("未能连接到数据库,验证失败！");
}
inline QString StateConnected() {
    return QStringLiteral("连接正常");
}
inline QString StateDisconnected() {
    return QStringLiteral("连接异常");
}

} // namespace fleet::ops
