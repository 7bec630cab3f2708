/*
 * Lets the user pick one of four clearing scopes and, for the fourth, a cut-off day, then sends
 * the choice to the server as one data-clearing operation. The constructor builds the radio group,
 * date field and buttons and wires them. ClearClick reads Option() and the date, checks the date
 * and asks for confirmation; only then does it call SetDataMsg. The dialog ends with mrOk after a
 * call that does not answer -1, and with mrNo when left by 退出, Esc or the close box.
 */
#include "FrDataClear.h"

#include "DateEdit.h"
#include "OperationCatalogue.h"
#include "UnDM.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace fleet::client {

TFrDataClear::TFrDataClear(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrDataClear"));
    setWindowTitle(QStringLiteral("数据清理"));
    auto* note = new QLabel(QStringLiteral("注意:清除数据前请先备份数据"), this);
    note->setObjectName(QStringLiteral("lbNote"));
    note->setStyleSheet(QStringLiteral("color: red; text-decoration: underline;"));

    auto* group = new QButtonGroup(this);
    // Each radio button joins the group with its option number as id, so idClicked reports 1 to 4,
    // matching what Option() returns.
    auto option = [&](const char* name, const QString& caption, int tag) {
        auto* button = new QRadioButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        group->addButton(button, tag);
        return button;
    };
    RBBut1 = option("RBBut1", QStringLiteral("初始化系统（清除全部数据）"), 1);
    RBBut2 = option("RBBut2", QStringLiteral("清除全部档案及业务资料（保留基础资料）"), 2);
    RBBut3 = option("RBBut3", QStringLiteral("清除全部业务资料（保留基础资料、档案资料）"), 3);
    RBBut4 =
        option("RBBut4", QStringLiteral("清除指定日期的业务数据（包含指定日期及之前的数据）"), 4);
    // The fourth option starts checked, so the date field starts enabled; idClicked fires only on
    // user clicks, not on this call.
    RBBut4->setChecked(true);
    EDt = new TDateEdit(this);
    EDt->setObjectName(QStringLiteral("EDt"));
    // With no valid business date the field gets a null date, which ClearClick rejects if option 4
    // stays chosen.
    EDt->setDate(ProposedDay(BusinessDate));

    RzBitBtn2 = new QPushButton(QStringLiteral("确认清除"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    // Without this, the dialog's default-button handling would let Enter press 确认清除 or 退出.
    RzBitBtn2->setAutoDefault(false);
    RzBitBtn1 = new QPushButton(QStringLiteral("退出"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setAutoDefault(false);

    auto* day = new QHBoxLayout;
    day->addSpacing(24);
    day->addWidget(new QLabel(QStringLiteral("指定日期:"), this));
    day->addWidget(EDt);
    day->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(RzBitBtn2);
    buttons->addWidget(RzBitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    for (QRadioButton* b : {RBBut1, RBBut2, RBBut3, RBBut4})
        layout->addWidget(b);
    layout->addLayout(day);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(460, 260);

    connect(group, &QButtonGroup::idClicked, this, [this](int id) { EDt->setEnabled(id == 4); });
    connect(RzBitBtn2, &QPushButton::clicked, this, &TFrDataClear::ClearClick);
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { reject(); });
}

QDate TFrDataClear::ProposedDay(const QDate& businessDate) {
    // Twelve months back by QDate::addMonths, e.g. 2024-03-15 gives 2023-03-15 and 2024-02-29
    // gives 2023-02-28; an invalid date gives a null QDate.
    return businessDate.isValid() ? businessDate.addMonths(-12) : QDate();
}

int TFrDataClear::Option() const {
    if (RBBut1->isChecked()) return 1;
    if (RBBut2->isChecked()) return 2;
    if (RBBut3->isChecked()) return 3;
    // Falls back to 4 when none of the first three is checked; the exclusive group keeps one
    // button checked once RBBut4 is set.
    return 4;
}

void TFrDataClear::ClearClick() {
    const int option = Option();
    const QDate day = TDateEdit::ParseText(EDt->text().trimmed());
    // Only option 4 needs a day; the other options pass even with an empty or unparsable field.
    if (option == 4 && (!day.isValid() || day == DayZero())) {
        ShowInfo(this, QStringLiteral("指定日期无效!"));
        return;
    }
    // No backup can be taken from here: the user says the data are backed up, or nothing
    // is cleared.
    const QString what = option == 4
                             ? QStringLiteral("%1及之前的业务数据").arg(day.toString(Qt::ISODate))
                         : option == 1 ? QStringLiteral("全部数据")
                         : option == 2 ? QStringLiteral("全部档案及业务资料")
                                       : QStringLiteral("全部业务资料");
    if (!AskDelete(this, QStringLiteral("本操作不会备份数据，清除后不能恢复。\n请确认已备份数据库，"
                                        "确定要清除%1吗?")
                             .arg(what)))
        return;
    // The day is always sent as yyyy-MM-dd text; when it can't be parsed, which options 1 to 3
    // allow, DayZero() is sent instead.
    const QString dayText =
        (day.isValid() ? day : DayZero()).toString(QStringLiteral("yyyy-MM-dd"));
    Guarded(this, [&] {
        fleet::Variant data(option);
        // msg goes out as the day text and comes back holding the server's message, which is shown
        // whether or not the call failed.
        QString msg = dayText; // travels in MS
        const int status = SetDataMsg(op::DataClearing, data, msg);
        ShowInfo(this, msg);
        // A -1 status keeps the dialog open so the user can change the choice or leave.
        if (status != -1) done(mrOk);
    });
}

void TFrDataClear::reject() {
    done(mrNo);
}

} // namespace fleet::client
