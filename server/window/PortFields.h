#pragma once
// The four settings of one port as the administrator edits them: 端口, 线程缓存数, 拦截器
// GUID and 超时(分钟), within the ranges the listener accepts. Shared by the "属性" page and
// the "新增端口" dialog.

#include "TSocketSettings.h"

#include <QWidget>

class QLineEdit;
class QSpinBox;

namespace fleet::window {

class PortFields : public QWidget {
    Q_OBJECT
public:
    explicit PortFields(QWidget* parent = nullptr);

    /// Shows the settings, the port as `shownPort` (a listener's actual port); emits nothing.
    void setSettings(const host::TSocketSettings& settings, int shownPort);
    /// The fields' values over `base` (the time-out in seconds of tests is dropped).
    host::TSocketSettings settings(host::TSocketSettings base = {}) const;
    QSpinBox* portBox() const { return port_; }

signals:
    /// The administrator changed a field.
    void edited();

private:
    bool loading_ = false;
    QSpinBox* port_;
    QSpinBox* threadCache_;
    QLineEdit* intercept_;
    QSpinBox* timeout_;
};

} // namespace fleet::window
