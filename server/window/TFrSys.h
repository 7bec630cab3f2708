#pragma once
// The backup schedule dialog `TFrSys` ("数据备份", menu 数据 → 备份参数): folder, how often
// (每天, 每周, 频率, 停止), the time, weekday or interval, and how many backups stay.

#include "BackupSchedule.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimeEdit;

namespace fleet::window {

class TFrSys : public QDialog {
    Q_OBJECT
public:
    /// `home`: where SysConfig.ini is written on "保存".
    TFrSys(const QString& home, const admin::BackupSchedule& schedule, QWidget* parent = nullptr);

    /// The schedule as the fields show it.
    admin::BackupSchedule schedule() const;

private:
    void chooseFolder();
    void showMode();
    void save();

    QString home_;
    QLineEdit* folder_;
    QButtonGroup* mode_;
    QTimeEdit* time_;
    QLabel* timeLabel_;
    QComboBox* week_;
    QLabel* weekLabel_;
    QComboBox* hours_;
    QLabel* hoursLabel_;
    QLabel* stopped_;
    QSpinBox* keep_;
};

} // namespace fleet::window
