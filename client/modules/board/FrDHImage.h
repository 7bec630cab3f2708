#pragma once
// The icon settings of the status board "设置" (`TFrDHImage`): which of the nine vehicle
// drawings stands for each vehicle type (TDHImage, operation 37).

#include <QDialog>

QT_BEGIN_NAMESPACE
class QListWidget;
class QPushButton;
QT_END_NAMESPACE

namespace fleet::client {

class TValueCombo;

class TFrDHImage : public QDialog {
    Q_OBJECT
public:
    explicit TFrDHImage(QWidget* parent = nullptr);

    TValueCombo* ECLLX = nullptr;     // vehicle types (prTGetCombox_Sel 2)
    QListWidget* ImageList = nullptr; // the nine drawings
    QPushButton* SbApply = nullptr;   // "应用"
    QPushButton* SbExit = nullptr;    // "退出"

    /// Selects the stored drawing of the chosen type, the first one when none is stored.
    void ECLLXChange();
    /// "应用": stores the chosen drawing of the chosen type.
    void SbApplyClick();
};

} // namespace fleet::client
