#pragma once
// The system parameters dialog "系统参数设置": the one row of TSysSet, saved through the
// system-parameters operation, and two settings of the client's "ClientSet.ini" that take
// effect at the click.

#include <QDialog>

QT_BEGIN_NAMESPACE
class QCheckBox;
class QPushButton;
class QSpinBox;
class QTabWidget;
QT_END_NAMESPACE

namespace fleet::client {

class TFrmSysSet : public QDialog {
    Q_OBJECT
public:
    /// Leaving the dialog (退出, Esc, its close box) answers mrNo.
    void reject() override;
    explicit TFrmSysSet(QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QCheckBox* ESysCGKey = nullptr;
    QCheckBox* ESysCGPrint = nullptr;
    QCheckBox* ESysCGTX = nullptr;
    QCheckBox* ESysUseQX = nullptr; // never visible: loaded and saved unchanged
    QCheckBox* ESysSJQX = nullptr;
    QCheckBox* ESysZYQX = nullptr;
    QSpinBox* ESysTXDay = nullptr;
    QSpinBox* ESysBYDay = nullptr; // on the hidden page 保养设置
    QSpinBox* ESysRefresh = nullptr;
    QSpinBox* ESysTXJZ = nullptr;
    QSpinBox* ESysYHBL = nullptr; // the refuelling list marks consumption this % above average
    QCheckBox* ERepair = nullptr;
    QPushButton* RzBitBtn2 = nullptr; // 确定
    QPushButton* RzBitBtn1 = nullptr; // 退出

    void OkClick();

private:
    void LoadParameters();
};

} // namespace fleet::client
