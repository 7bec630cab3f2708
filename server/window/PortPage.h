#pragma once
// The "属性" page of the server window: the four settings of the selected port and "&应用",
// which closes the listener, takes the settings and opens it again.

#include <QWidget>

class QPushButton;

namespace fleet::host {
class TSocketDispatcher;
}

namespace fleet::window {

class PortFields;

class PortPage : public QWidget {
    Q_OBJECT
public:
    explicit PortPage(QWidget* parent = nullptr);

    /// Shows the listener's settings as not modified; none disables the fields.
    void setListener(host::TSocketDispatcher* listener);
    host::TSocketDispatcher* listener() const { return listener_; }
    bool isModified() const { return modified_; }

    /// "&应用": asks before dropping active connections, then closes the listener, takes the
    /// fields and opens it again. False when it was refused, cancelled or failed (the
    /// message was shown).
    bool apply();

signals:
    /// The listener's port changed (its list entry is renamed).
    void portChanged(host::TSocketDispatcher* listener);

private:
    void markModified();

    host::TSocketDispatcher* listener_ = nullptr;
    bool modified_ = false;
    PortFields* fields_;
    QPushButton* apply_;
};

} // namespace fleet::window
