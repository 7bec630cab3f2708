#pragma once
// The failure of an administrator's task; the message is the one shown to the administrator.

#include <QString>

#include <stdexcept>

namespace fleet::admin {

class AdminError : public std::runtime_error {
public:
    explicit AdminError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

} // namespace fleet::admin
