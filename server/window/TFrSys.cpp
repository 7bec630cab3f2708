/*
 * Shows an admin::BackupSchedule for editing and, on save, writes it with
 * admin::WriteBackupSchedule under home. The radio buttons' ids are cast straight to and from
 * admin::BackupMode. The weekday and interval combos carry their stored numbers as item data, so
 * schedule() reads values, not indexes. showMode hides the date rows the chosen mode does not use,
 * but hidden fields still keep and return their values.
 */
#include "TFrSys.h"

#include "ServerHelp.h"
#include "WindowText.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace fleet::window {

TFrSys::TFrSys(const QString& home, const admin::BackupSchedule& schedule, QWidget* parent)
    : QDialog(parent), home_(home) {
    setObjectName(QStringLiteral("TFrSys"));
    setWindowTitle(T("数据备份"));
    BindHelpKey(this, T("备份参数"));

    auto* options = new QGroupBox(T("备份选项"));
    auto* folderRow = new QHBoxLayout;
    folder_ = new QLineEdit(schedule.folder);
    auto* browse = new QPushButton(T("..."));
    browse->setFixedWidth(32);
    connect(browse, &QPushButton::clicked, this, &TFrSys::chooseFolder);
    folderRow->addWidget(new QLabel(T("存储路径:")));
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse);
    auto* note = new QLabel(T("注:备份存储路径只限于本机，不支持网络和移动硬盘备份!"));
    note->setStyleSheet(QStringLiteral("color: #b00000"));
    auto* keepRow = new QHBoxLayout;
    keep_ = new QSpinBox;
    // At 0 the spin box shows the special text 全部保留 instead of a number.
    keep_->setRange(0, 9999);
    keep_->setValue(schedule.keep);
    keep_->setSpecialValueText(T("全部保留"));
    keepRow->addWidget(new QLabel(T("保留定时备份:")));
    keepRow->addWidget(keep_);
    keepRow->addWidget(new QLabel(T("份(更早的自动删除)")));
    keepRow->addStretch();
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addLayout(folderRow);
    optionsLayout->addWidget(note);
    optionsLayout->addLayout(keepRow);

    auto* frequency = new QGroupBox(T("发生频率"));
    auto* frequencyLayout = new QHBoxLayout(frequency);
    mode_ = new QButtonGroup(this);
    int id = 0;
    // Ids 0 to 3 are assigned in this order and must match the numeric values of admin::BackupMode
    // for the casts in the constructor, schedule() and showMode.
    for (const char* text : {"每天", "每周", "频率", "停止"}) {
        auto* button = new QRadioButton(T(text));
        mode_->addButton(button, id++);
        frequencyLayout->addWidget(button);
    }
    // The stored mode is used directly as a button id.
    mode_->button(static_cast<int>(schedule.mode))->setChecked(true);
    connect(mode_, &QButtonGroup::idClicked, this, &TFrSys::showMode);

    auto* date = new QGroupBox(T("发生日期"));
    auto* dateLayout = new QFormLayout(date);
    week_ = new QComboBox;
    // 星期一 .. 星期六 are 2 .. 7, 星期日 is 1.
    const char* days[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    for (int i = 0; i < 7; ++i)
        week_->addItem(T(days[i]), i == 6 ? 1 : i + 2);
    // Looks up the stored weekday number among the item data, so a stored 1 selects 星期日.
    week_->setCurrentIndex(week_->findData(schedule.week));
    weekLabel_ = new QLabel(T("每　周"));
    dateLayout->addRow(weekLabel_, week_);
    hours_ = new QComboBox;
    for (int h = 1; h <= 10; ++h)
        hours_->addItem(T("间隔%1小时/次").arg(h), h);
    hours_->setCurrentIndex(hours_->findData(schedule.hours));
    hoursLabel_ = new QLabel(T("频　率"));
    dateLayout->addRow(hoursLabel_, hours_);
    time_ = new QTimeEdit(schedule.time);
    time_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    timeLabel_ = new QLabel(T("发生于"));
    dateLayout->addRow(timeLabel_, time_);
    stopped_ = new QLabel(T("停止备份"));
    dateLayout->addRow(stopped_);

    auto* buttons = new QDialogButtonBox;
    auto* save = buttons->addButton(T("保存"), QDialogButtonBox::AcceptRole);
    auto* quit = buttons->addButton(T("退出"), QDialogButtonBox::RejectRole);
    connect(save, &QPushButton::clicked, this, &TFrSys::save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(options);
    layout->addWidget(frequency);
    layout->addWidget(date);
    layout->addWidget(buttons);
    // Applies the visibility for the initially checked mode before the dialog is first shown.
    showMode();
}

admin::BackupSchedule TFrSys::schedule() const {
    admin::BackupSchedule s;
    s.folder = folder_->text().trimmed();
    s.mode = static_cast<admin::BackupMode>(mode_->checkedId());
    // Takes the item data, for example 2 for 星期一, not the combo index.
    s.week = week_->currentData().toInt();
    s.time = time_->time();
    s.hours = hours_->currentData().toInt();
    s.keep = keep_->value();
    return s;
}

void TFrSys::chooseFolder() {
    const QString folder = QFileDialog::getExistingDirectory(this, T("存储路径"), folder_->text());
    if (!folder.isEmpty()) folder_->setText(folder);
}

void TFrSys::showMode() {
    const auto mode = static_cast<admin::BackupMode>(mode_->checkedId());
    // timed holds for the three scheduling modes and is false for Stopped.
    const bool timed = mode == admin::BackupMode::Daily || mode == admin::BackupMode::Weekly ||
                       mode == admin::BackupMode::Interval;
    for (QWidget* w : {static_cast<QWidget*>(time_), static_cast<QWidget*>(timeLabel_)})
        w->setVisible(timed && mode != admin::BackupMode::Interval);
    for (QWidget* w : {static_cast<QWidget*>(week_), static_cast<QWidget*>(weekLabel_)})
        w->setVisible(mode == admin::BackupMode::Weekly);
    for (QWidget* w : {static_cast<QWidget*>(hours_), static_cast<QWidget*>(hoursLabel_)})
        w->setVisible(mode == admin::BackupMode::Interval);
    // The 停止备份 label is shown only in Stopped mode, where every date row is hidden.
    stopped_->setVisible(mode == admin::BackupMode::Stopped);
}

void TFrSys::save() {
    // A blank folder blocks saving; no other field is checked here.
    if (folder_->text().trimmed().isEmpty()) {
        QMessageBox::information(this, T("提示"), T("请选择备份存储路径!"));
        return;
    }
    try {
        // The current time is passed to the writer together with the schedule.
        admin::WriteBackupSchedule(home_, schedule(), QDateTime::currentDateTime());
    } catch (const std::exception& e) {
        QMessageBox::warning(this, T("提示"),
                             T("备份参数无法保存: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    // Accepted only after the write returned without throwing; on failure the dialog stays open
    // with its edits.
    accept();
}

} // namespace fleet::window
