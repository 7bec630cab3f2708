/*
 * Builds the sending dialog of the two-step repair, along with the vehicle and driver wiring it
 * shares with the full repair dialog. The constructor lays out header fields only, plus a button
 * that appends a dictionary fault text. It calls ConnectRepairLookups so that a picked vehicle or
 * driver fills the related boxes. IniFrm dates a new sending on the business date. An edit goes
 * through FillFromRow, which rereads the order by identifier and then locks the vehicle.
 */
#include "FrCLWXAdd.h"

#include "ClientDataset.h"
#include "DateEdit.h"
#include "FrQuery.h"
#include "LookupEdit.h"
#include "OperationCatalogue.h"
#include "RepairKit.h"
#include "UnDM.h"
#include "common/PickerCatalogue.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QToolButton>

namespace fleet::client {

void ConnectRepairLookups(TLookupEdit* vehicle, TLookupEdit* driver, QLineEdit* mobile,
                          QLineEdit* odometer) {
    // Each connection uses the lookup itself as context, so it ends when that widget is destroyed.
    // Values are read by column name from the picker's own dataset at the picked row.
    QObject::connect(vehicle, &TLookupEdit::Picked, vehicle,
                     [driver, mobile, odometer](TFrQuery& picker, int row) {
                         const ClientDataset& rows = picker.ADOQuery1();
                         // Each box is filled only when it is still blank after trimming, so a
                         // value already typed or loaded stays.
                         if (driver->text().trimmed().isEmpty())
                             driver->setText(rows.text(row, u"驾驶员").trimmed());
                         if (mobile->text().trimmed().isEmpty())
                             mobile->setText(rows.text(row, u"手机").trimmed());
                         if (odometer->text().trimmed().isEmpty())
                             odometer->setText(rows.text(row, u"LCDQ").trimmed());
                     });
    // Unlike the vehicle case, a picked driver always overwrites the mobile box; the mobile is
    // read from a differently named column of the driver picker.
    QObject::connect(driver, &TLookupEdit::Picked, driver, [mobile](TFrQuery& picker, int row) {
        mobile->setText(picker.ADOQuery1().text(row, u"手机号").trimmed());
    });
}

TFrCLWXAdd::TFrCLWXAdd(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrCLWXAdd"));
    setWindowTitle(QStringLiteral("车辆维修"));
    SetRecord(op::Repair);
    SetIdMessage(QStringLiteral("编号不能为空,请退出后重试!"));
    SetFieldWidth(200);
    AddFieldRow(EID, {u"编    号:", u"WXCode", u"编号", {}, {0, 0}});
    // The vehicle uses Picker::RepairVehicle and the sender Picker::RepairDriver; both pickers
    // feed ConnectRepairLookups below.
    ECPH = UsePicker(
        Field<TLookupEdit>("ECPH",
                           {u"车 牌 号:", u"CLID", u"车牌号", u"车牌号不能为空!", {0, 1}, u"CLID"}),
        Picker::RepairVehicle);
    EJCR = Field<QLineEdit>("EJCR", {u"接 车 人:", u"JCR", u"接车人", {}, {1, 0}});
    ESXLC = Field<QLineEdit>("ESXLC", {u"送修里程:", u"SXLC", u"送修里程", {}, {1, 1}});
    // The mileage accepts 0 up to 1e9 with two decimals.
    ESXLC->setValidator(new QDoubleValidator(0, 1e9, 2, ESXLC));
    ESXR = UsePicker(Field<TLookupEdit>("ESXR", {u"送 修 人:", u"SXR", u"送修人", {}, {2, 0}}),
                     Picker::RepairDriver);
    ESXDH = Field<QLineEdit>("ESXDH", {u"手 机 号:", u"SXDH", u"送修人电话", {}, {2, 1}});
    ESXDT = Field<TDateEdit>("ESXDT",
                             {u"送修日期:", u"SXDT", u"送修日期", u"送修日期不能为空!", {3, 0}});
    EYJQCDT = Field<TDateEdit>("EYJQCDT", {u"预计取车日期:", u"YJDT", u"预计取车日期", {}, {3, 1}});
    EWXDW =
        UsePicker(Field<TLookupEdit>("EWXDW", {u"维修单位:", u"WXDW", u"维修单位", {}, {4, 0, 2}}),
                  Picker::RepairUnit);
    EGZMS = Field<QPlainTextEdit>("EGZMS", {u"故障描述:", u"GZMS", u"故障描述", {}, {5, 0, 2}});
    EGZMS->setFixedHeight(90);
    EGZMS->setTabChangesFocus(true);
    // The same kFaultTextLength goes to LimitMemo and to the dictionary append below.
    LimitMemo(EGZMS, kFaultTextLength);
    ESet = new QToolButton(FieldParent());
    ESet->setObjectName(QStringLiteral("ESet"));
    ESet->setText(QStringLiteral("…"));
    ESet->setToolTip(QStringLiteral("选择故障描述"));
    FieldGrid()->addWidget(ESet, 5, 5, Qt::AlignTop);
    connect(ESet, &QToolButton::clicked, this,
            [this] { AppendDictionaryText(EGZMS, QStringLiteral("故障描述"), kFaultTextLength); });
    ConnectRepairLookups(ECPH, ESXR, ESXDH, ESXLC);
    SetNameControl(ECPH);
    FormCreate();
}

void TFrCLWXAdd::IniFrm() {
    ESXDT->setDate(BusinessDate);
    EYJQCDT->setDate(BusinessDate);
}

void TFrCLWXAdd::LoadRecord(const QString& id) {
    ClientDataset head;
    // On a failed read, the fields and the modified state are left untouched.
    if (!LoadById(QStringLiteral("prTWXid_Sel"), id, head)) return;
    TEditDialog::FillFromRow(head, 0);
    // Reset after filling, so the loaded order counts as unchanged.
    ResetModified();
}

void TFrCLWXAdd::FillFromRow(const ClientDataset& data, int row) {
    LoadRecord(data.text(row, u"编号"));
    // Locked after loading, so an order being edited keeps its vehicle; an add never passes here,
    // and its vehicle stays editable.
    ECPH->setReadOnly(true);
}

} // namespace fleet::client
