#pragma once
// "新增端口": the settings of a new port; 确定 opens it at once (TLS as on the other ports)
// and writes fleetserver.ini. A refused port keeps the dialog open with the reason.

#include <QDialog>

namespace fleet::host {
class ServerHost;
class TSocketDispatcher;
} // namespace fleet::host

namespace fleet::window {

class PortFields;

class AddPortDialog : public QDialog {
    Q_OBJECT
public:
    /// `suggestedPort`: the port shown first.
    AddPortDialog(host::ServerHost& host, int suggestedPort, QWidget* parent = nullptr);

    PortFields* fields() const { return fields_; }
    /// The listener opened by 确定; nullptr before.
    host::TSocketDispatcher* added() const { return added_; }

    void accept() override;

private:
    host::ServerHost& host_;
    PortFields* fields_;
    host::TSocketDispatcher* added_ = nullptr;
};

} // namespace fleet::window
