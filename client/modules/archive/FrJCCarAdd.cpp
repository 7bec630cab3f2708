/*
 * Builds the vehicle browse-and-edit dialog on top of TBrowseEditDialog. The constructor binds
 * each box to a record field and a grid cell, adds the certificate tab and the print button, and
 * then calls BrowseCreate. Boxes made through Number are collected in numbers_: ClearFields resets
 * them to "0", and FillRecord rewrites their fields through NumberText. Empty purchase and
 * registration dates are written as kDayZeroText. The certificate rows load only when RefreshPage
 * reports the certificate tab, and SbPrintClick queries a card dataset and hands it, with the
 * picture, to the report printer.
 */
#include "FrJCCarAdd.h"

#include "DateEdit.h"
#include "LookupEdit.h"
#include "OperationCatalogue.h"
#include "QkPrint.h"
#include "RecordField.h"
#include "UnDM.h"
#include "ValueCombo.h"
#include "common/ModuleCommon.h"
#include "common/PickerCatalogue.h"
#include "common/PictureBox.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace fleet::client {

namespace {

/// Empty date boxes travel as the text of day 0.
const QString kDayZeroText = QStringLiteral("1899-12-30");

// Settings for the base dialog: the id procedure, the column shown as the record's name, the
// table, the picture query ending at "CLID=", the add and edit authority codes, and the two
// failure messages.
BrowseEditConfig VehicleDialogConfig() {
    BrowseEditConfig c;
    c.idProc = QStringLiteral("prTCarID_Sel");
    c.displayColumn = QStringLiteral("车牌号");
    c.tableName = QStringLiteral("TCar");
    c.pictureSql = QStringLiteral("select CLImage from dbo.TCarImage where CLID=");
    c.pictureCaption = QStringLiteral("车辆照片");
    c.addAuth = QStringLiteral("030101");
    c.editAuth = QStringLiteral("030102");
    c.loadFailure = QStringLiteral("加载车辆信息失败!请退出后重试！");
    c.pictureFailure = QStringLiteral("检测车辆图片失败！");
    return c;
}

} // namespace

TFrJCCarAdd::TFrJCCarAdd(QWidget* parent) : TBrowseEditDialog(VehicleDialogConfig(), parent) {
    setObjectName(QStringLiteral("FrJCCarAdd"));
    setWindowTitle(QStringLiteral("车辆档案"));

    SetRecord(op::Vehicle);
    // Rows of three fields; long names of dealers and owners span two.
    AddFieldRow(EID, {u"编    号:", u"CLCode", u"编号", {}, {0, 0}});
    // The fourth entry is the message shown when the box is left empty; in this dialog only the
    // plate has one, so it is the only required field.
    ECPH = Field<QLineEdit>("ECPH", {u"车 牌 号:", u"CLPH", u"车牌号", u"车牌号不能为空!", {0, 1}});
    EDABH = Field<QLineEdit>("EDABH", {u"档案编号:", u"DPH", u"档案编号", {}, {0, 2}});
    ECLPP = UseDictionaryPicker(
        Field<TLookupEdit>("ECLPP", {u"品牌型号:", u"CLPP", u"品牌型号", {}, {1, 0}, u"CLPP"}),
        QStringLiteral("品牌型号"));
    ECLLX = UseDictionaryPicker(
        Field<TLookupEdit>("ECLLX", {u"车辆类型:", u"CLLX", u"车辆类型", {}, {1, 1}, u"CLLX"}),
        QStringLiteral("车辆类型"));
    EZT = Field<TValueCombo>("EZT", {u"车辆状态:", u"ZT", u"ZT", {}, {1, 2}});
    ERYLX = UseDictionaryPicker(
        Field<TLookupEdit>("ERYLX", {u"燃料类型:", u"RYLX", u"燃料类型", {}, {2, 0}, u"RYLX"}),
        QStringLiteral("燃料类型"));
    EYS = UseDictionaryPicker(
        Field<TLookupEdit>("EYS", {u"车辆颜色:", u"CLYS", u"车辆颜色", {}, {2, 1}, u"CLYS"}),
        QStringLiteral("车辆颜色"));
    EJSY = UsePicker(
        Field<TLookupEdit>("EJSY", {u"驾 驶 员:", u"SJID", u"驾驶员", {}, {2, 2}, u"SJID"}),
        Picker::Driver);
    EDW =
        UsePicker(Field<TLookupEdit>("EDW", {u"单    位:", u"GSBM", u"单位", {}, {3, 0}, u"GSBM"}),
                  Picker::Unit);
    EBM = UsePicker(
        Field<TLookupEdit>("EBM", {u"部    门:", u"GSBM1", u"部门", {}, {3, 1}, u"GSBM1"}),
        Picker::Department);
    ECLYK = UsePicker(
        Field<TLookupEdit>("ECLYK", {u"油卡卡号:", u"YKID", u"加油卡号", {}, {3, 2}, u"YKID"}),
        Picker::FuelCard);
    EDWID = UsePicker(
        Field<TLookupEdit>("EDWID", {u"销售单位:", u"DWID", u"销售单位", {}, {4, 0, 2}, u"DWID"}),
        Picker::SellingUnit);
    // Number marks the box as numeric, so ClearFields and FillRecord treat it apart from the plain
    // text boxes.
    EGMJG = Number("EGMJG", {u"购买价格:", u"GMJG", u"购买价格", {}, {4, 2}});
    EGMDT = Field<TDateEdit>("EGMDT", {u"购买日期:", u"GMdt", u"购买日期", {}, {5, 0}});
    ESPDT = Field<TDateEdit>("ESPDT", {u"登记日期:", u"SPDT", u"登记日期", {}, {5, 1}});
    EGMLC = Number("EGMLC", {u"购买时里程:", u"GMLC", u"购买时里程", {}, {5, 2}});
    // The seat count is the only whole-number box, limited to 0..999999 by its validator.
    EZW = Number("EZW", {u"核定载客数:", u"CLZW", u"核定载客数", {}, {6, 0}}, true);
    ECLZL = Number("ECLZL", {u"总 质 量:", u"CLZL", u"总质量", {}, {6, 1}});
    ECLZZ = Number("ECLZZ", {u"核定载质量:", u"CLZZ", u"核定载质量", {}, {6, 2}});
    ECLPL = Field<QLineEdit>("ECLPL", {u"车辆排量:", u"CLPL", u"车辆排量", {}, {7, 0}});
    ECLYH = Number("ECLYH", {u"百公里耗油定额:", u"CLHY", u"百公里耗油定额", {}, {7, 1}});
    EBYJG = Number("EBYJG", {u"保养间隔里程:", u"BYJG", u"保养间隔里程", {}, {7, 2}});
    ECLWX = Number("ECLWX", {u"当前加油里程:", u"CLWX", u"当前加油里程", {}, {8, 0}});
    ELCDQ = Number("ELCDQ", {u"当前出车里程:", u"LCDQ", u"当前出车里程", {}, {8, 1}});
    ELCYB = Number("ELCYB", {u"当前油表读数:", u"LCYB", u"当前油表读数", {}, {8, 2}});
    ECJH = Field<QLineEdit>("ECJH", {u"车 架 号:", u"CJH", u"车架号", {}, {9, 0}});
    EFDJH = Field<QLineEdit>("EFDJH", {u"发动机号:", u"FDJH", u"发动机号", {}, {9, 1}});
    EWKCC = Field<QLineEdit>("EWKCC", {u"外廓尺寸:", u"WKCC", u"外廓尺寸", {}, {9, 2}});
    ECZMC = Field<QLineEdit>("ECZMC", {u"所 有 人:", u"CZMC", u"所有人", {}, {10, 0, 2}});
    ETFCW = Field<QLineEdit>("ETFCW", {u"停放车位:", u"TFCW", u"停放车位", {}, {10, 2}});
    ERemark = Field<QLineEdit>("ERemark", {u"备    注:", u"Remark", u"备注", {}, {11, 0, 3}});
    // ClearFields also resets the status to "1", so a cleared form and a fresh one start with the
    // same status.
    EZT->setItems(kVehicleStates, 1);
    EGMJG->setToolTip(QStringLiteral("元"));
    ECLYH->setToolTip(QStringLiteral("升"));
    ECLZL->setToolTip(QStringLiteral("千克"));
    ECLZZ->setToolTip(QStringLiteral("千克"));
    EZW->setToolTip(QStringLiteral("人"));
    // The picture sits in column 9 and spans rows 0 to 11, the twelve field rows. The stretch on
    // row 12 takes any extra height, so the field rows keep their size.
    FieldGrid()->addWidget(PictureGroup, 0, 9, 12, 1);
    FieldGrid()->setRowStretch(12, 1);
    PictureGroup->setFixedWidth(240);

    // Certificates of the vehicle.
    CertPage = new QWidget;
    CertPage->setObjectName(QStringLiteral("CertPage"));
    cxGrid2 = new QTableView(CertPage);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    // The proxy only sorts and never filters, so a view column index equals the certificates_
    // column index; RefreshPage relies on this when it hides columns by their field names.
    auto* proxy = new QSortFilterProxyModel(cxGrid2);
    proxy->setSourceModel(&certificates_);
    cxGrid2->setModel(proxy);
    cxGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid2->setAlternatingRowColors(true);
    cxGrid2->verticalHeader()->hide();
    cxGrid2->verticalHeader()->setDefaultSectionSize(22); // as the plate list beside it
    cxGrid2->horizontalHeader()->setStretchLastSection(true);
    auto* certLayout = new QVBoxLayout(CertPage);
    certLayout->addWidget(cxGrid2);
    AddPage(CertPage, QStringLiteral("车辆证照"));

    SbPrint = AddBarButton(QStringLiteral("SbPrint"), QStringLiteral("打印"));
    connect(SbPrint, &QPushButton::clicked, this, [this] { SbPrintClick(); });

    // Pairs TCar's CLCode and CLPH columns with the message shown when another vehicle already has
    // the plate.
    SetIdMessage(QStringLiteral("编号不能为空,请退出后重试!"));
    SetNameControl(ECPH);
    SetUniqueName({QStringLiteral("TCar"), QStringLiteral("CLCode"), QStringLiteral("CLPH"),
                   QStringLiteral("对不起,车牌号:\"%1\"已存在!")});
    // Called last, after every field, the tab and the button exist.
    BrowseCreate();
}

QLineEdit* TFrJCCarAdd::Number(const char* name, const FieldRow& row, bool whole) {
    QLineEdit* e = Field<QLineEdit>(name, row);
    if (whole) {
        // The validator is parented to the box, so it is deleted with the box.
        e->setValidator(new QIntValidator(0, 999999, e));
    } else {
        auto* v = new QDoubleValidator(e);
        // The C locale fixes the decimal separator to a dot whatever the system locale is, and
        // standard notation rejects exponent forms such as "1e3".
        v->setLocale(QLocale::c());
        v->setNotation(QDoubleValidator::StandardNotation);
        e->setValidator(v);
    }
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    numbers_.append(e);
    return e;
}

void TFrJCCarAdd::ClearFields() {
    // The base clears first, so the "0" texts and the status value override whatever it left in
    // those boxes.
    TBrowseEditDialog::ClearFields();
    for (QLineEdit* edit : std::as_const(numbers_))
        edit->setText(QStringLiteral("0"));
    EZT->setValue(QStringLiteral("1"));
}

void TFrJCCarAdd::FillRecord(Record& record) {
    // The base fills every bound field first; the loops below then overwrite only the numeric and
    // empty-date fields. Bindings are matched by control pointer, so a numeric box that has no
    // binding writes nothing.
    TBrowseEditDialog::FillRecord(record);
    for (const FieldBinding& b : Bindings())
        if (auto* edit = qobject_cast<QLineEdit*>(b.control); edit && numbers_.contains(edit))
            SetField(record, b.field, NumberText(edit->text()));
    for (TDateEdit* box : {EGMDT, ESPDT})
        for (const FieldBinding& b : Bindings())
            if (b.control == box && !box->date().isValid()) SetField(record, b.field, kDayZeroText);
}

void TFrJCCarAdd::SetRead(bool readOnly) {
    TBrowseEditDialog::SetRead(readOnly);
    // Printing is allowed only while the dialog is read-only, which matches the Browsing check in
    // SbPrintClick.
    SbPrint->setEnabled(readOnly);
}

void TFrJCCarAdd::RefreshPage(int index) {
    TBrowseEditDialog::RefreshPage(index);
    // Only the certificate tab needs data; every other page keeps the base behaviour alone.
    if (PCinfo->widget(index) != CertPage) return;
    const QString code = EID->text().trimmed();
    try {
        // A missing connection is thrown so it takes the same error path as a failed query.
        if (!DM) throw std::runtime_error("no connection");
        DM->QueryData(QStringLiteral("prTCarID_Sel 3,") + QuotedArg(code), certificates_);
    } catch (const std::exception& e) {
        // The dataset is closed before the message, so no rows from an earlier vehicle remain in
        // the grid.
        certificates_.close();
        ShowMessage(this,
                    {QMessageBox::Critical, QStringLiteral("提示"), ErrorText(e), QMessageBox::Ok});
        return;
    }
    // The shown columns and their least widths (an empty list keeps readable headers).
    const std::pair<const char16_t*, int> shown[] = {
        {u"序号", 60}, {u"证照名称", 200}, {u"下次检验日期", 120}};
    // Contents are measured first, and the listed widths act only as minimums. For example, a 序号
    // column measured at 40 becomes 60, and a 下次检验日期 column measured at 130 stays 130.
    cxGrid2->resizeColumnsToContents();
    for (int c = 0; c < certificates_.columnCount(); ++c) {
        const QString name = certificates_.fieldName(c);
        const auto* found = std::find_if(std::begin(shown), std::end(shown), [&](const auto& s) {
            // Names are compared without regard to case; any column not in the list is hidden.
            return name.compare(QString::fromUtf16(s.first), Qt::CaseInsensitive) == 0;
        });
        const bool visible = found != std::end(shown);
        cxGrid2->setColumnHidden(c, !visible);
        if (visible) cxGrid2->setColumnWidth(c, std::max(cxGrid2->columnWidth(c), found->second));
    }
}

void TFrJCCarAdd::SbPrintClick() {
    // Outside browse state the click does nothing and shows no message.
    if (!Browsing()) return;
    // Both the print code and the edit code must pass; the second check runs only if the first
    // passes.
    if (!Permitted(this, QStringLiteral("030106")) || !Permitted(this, QStringLiteral("030102")))
        return;
    const QString code = EID->text().trimmed();
    if (code.isEmpty()) {
        ShowInfo(this, QStringLiteral("无数据可打印!"));
        return;
    }
    try {
        ClientDataset card;
        // Uses the same procedure as the certificate query with another first argument, giving the
        // rows of the vehicle card.
        DM->QueryData(QStringLiteral("prTCarID_Sel 2,") + QuotedArg(code), card);
        TReportExtras extras;
        // A vehicle without a picture prints an empty box, not the screen's placeholder.
        extras.pictures.insert(QStringLiteral("PictureCar"),
                               JSYImage->IsPlaceholder() ? QImage() : JSYImage->Image());
        // The organisation heads the card; without one set up, the vehicle's own unit does.
        if (QkPrint1().Company.trimmed().isEmpty() && card.rowCount() > 0)
            extras.texts.insert(QStringLiteral("Company"), card.text(0, u"单位"));
        QkPrint1().PrintReportFile(true, QStringLiteral("车辆资料"), card, this, extras);
    } catch (const std::exception& e) {
        // Query and print errors both end here as an information message; the dialog stays open.
        ShowInfo(this, ErrorText(e));
    }
}

} // namespace fleet::client
