/*
 * Builds the four-field port editor and converts between its widgets and a host::TSocketSettings.
 * setSettings raises loading_ while it fills the widgets, so the change signals those fills
 * trigger emit no edited(). Only changes made after that reach the owner. settings() writes the
 * widget values over a base the caller supplies, so fields the form does not show keep the base's
 * values.
 */
#include "PortFields.h"

#include "WindowText.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace fleet::window {

PortFields::PortFields(QWidget* parent) : QWidget(parent) {
    port_ = new QSpinBox;
    port_->setObjectName(QStringLiteral("Port"));
    // The lower bound is 1, so port 0 cannot be entered; a 0 passed to setSettings is clamped and
    // shown as 1.
    port_->setRange(1, host::kMaxPort);
    threadCache_ = new QSpinBox;
    threadCache_->setObjectName(QStringLiteral("ThreadCacheSize"));
    threadCache_->setRange(0, host::kMaxThreadCacheSize);
    intercept_ = new QLineEdit;
    intercept_->setObjectName(QStringLiteral("InterceptGUID"));
    timeout_ = new QSpinBox;
    timeout_->setObjectName(QStringLiteral("Timeout"));
    // Kept as a time of day: below 1440 minutes.
    timeout_->setRange(0, host::kTimeoutLimitMinutes - 1);
    timeout_->setSingleStep(30);
    // The special text replaces the number only at the minimum, 0.
    timeout_->setSpecialValueText(T("0 (不限)"));
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(T("端口:"), port_);
    form->addRow(T("线程缓存数:"), threadCache_);
    form->addRow(T("拦截器 GUID:"), intercept_);
    form->addRow(T("超时(分钟):"), timeout_);
    // Any spin box or the GUID text changing outside setSettings marks the form edited.
    for (QSpinBox* box : {port_, threadCache_, timeout_})
        connect(box, &QSpinBox::valueChanged, this, [this] {
            if (!loading_) emit edited();
        });
    connect(intercept_, &QLineEdit::textChanged, this, [this] {
        if (!loading_) emit edited();
    });
}

void PortFields::setSettings(const host::TSocketSettings& s, int shownPort) {
    loading_ = true;
    port_->setValue(shownPort);
    threadCache_->setValue(s.ThreadCacheSize);
    intercept_->setText(s.InterceptGUID);
    timeout_->setValue(s.Timeout);
    loading_ = false;
}

host::TSocketSettings PortFields::settings(host::TSocketSettings s) const {
    s.Port = port_->value();
    s.ThreadCacheSize = threadCache_->value();
    s.InterceptGUID = intercept_->text().trimmed();
    s.Timeout = timeout_->value();
    // Cleared so that a TimeoutSeconds in the base never survives next to the minutes taken from
    // the form.
    s.TimeoutSeconds = 0;
    return s;
}

} // namespace fleet::window
