#include "FrJCCarAdd.h"

#include "DateEdit.h"
#include "FrQuery.h"
#include "LookupEdit.h"
#include "QkPrint.h"
#include "UnDM.h"
#include "ValueCombo.h"
#include "common/DriverPicker.h"
#include "common/ModuleCommon.h"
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

/// Fuel cards in use.
void ConfigureFuelCardPicker(TFrQuery& picker) {
    picker.BaseSql = QStringLiteral("select YKKH 油卡卡号,a.DW 单位,YKYE 油卡余额,a.JBR 经办人,"
                                    "YKCode  from dbo.TYKZL a  where a.ZT=1");
    picker.KeySql = QStringLiteral(" and (YKKH like '%####%' or DW like '%####%' )");
    picker.TableTag = QStringLiteral("TYKZL");
    picker.CodeCaption = QStringLiteral("油卡");
    picker.ColWidths = QStringLiteral("100#100#80#80#0#");
}

} // namespace

TFrJCCarAdd::TFrJCCarAdd(QWidget* parent) : TBrowseEditDialog(VehicleDialogConfig(), parent) {
    setObjectName(QStringLiteral("FrJCCarAdd"));
    setWindowTitle(QStringLiteral("车辆档案"));

    QWidget* page = InfoPage;
    const auto dictionary = [&](const char* name, const QString& caption) {
        return NewLookup(name, [caption](TFrQuery& p) { ConfigureDictionaryPicker(p, caption); });
    };
    const auto number = [&](const char* name, const QString& field, bool whole = false) {
        QLineEdit* e = NewText(name);
        if (whole) {
            e->setValidator(new QIntValidator(0, 999999, e));
        } else {
            auto* v = new QDoubleValidator(e);
            v->setLocale(QLocale::c());
            v->setNotation(QDoubleValidator::StandardNotation);
            e->setValidator(v);
        }
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        numbers_.append({e, field});
        return e;
    };

    SetRecord(TCarRec, 13);

    ECPH = NewText("ECPH");
    EDABH = NewText("EDABH");
    ECLPP = dictionary("ECLPP", QStringLiteral("品牌型号"));
    ECLLX = dictionary("ECLLX", QStringLiteral("车辆类型"));
    EZT = new TValueCombo(page);
    EZT->setObjectName(QStringLiteral("EZT"));
    EZT->setItems({{QStringLiteral("正常"), QStringLiteral("1")},
                   {QStringLiteral("出车"), QStringLiteral("2")},
                   {QStringLiteral("维修"), QStringLiteral("3")},
                   {QStringLiteral("停用"), QStringLiteral("4")},
                   {QStringLiteral("报废"), QStringLiteral("5")},
                   {QStringLiteral("其它"), QStringLiteral("6")}},
                  QStringLiteral("1"));
    ERYLX = dictionary("ERYLX", QStringLiteral("燃料类型"));
    EYS = dictionary("EYS", QStringLiteral("车辆颜色"));
    EDW = NewLookup("EDW", [](TFrQuery& p) { ConfigureUnitPicker(p); });
    EBM = NewLookup("EBM", [](TFrQuery& p) { ConfigureDepartmentPicker(p); });
    EJSY = NewLookup("EJSY", {});
    SetDriverLookup(*EJSY);
    ECLYK = NewLookup("ECLYK", ConfigureFuelCardPicker);
    // The card's code is the picker's last column.
    connect(ECLYK, &TLookupEdit::Picked, ECLYK, [this](TFrQuery& picker, int row) {
        ECLYK->setHelpKeyword(picker.ADOQuery1().text(row, u"YKCode").trimmed());
    });
    EDWID = NewLookup("EDWID", [](TFrQuery& p) { ConfigureSellingUnitPicker(p); });
    EGMDT = NewDate("EGMDT");
    ESPDT = NewDate("ESPDT");
    EGMJG = number("EGMJG", QStringLiteral("GMJG"));
    EGMLC = number("EGMLC", QStringLiteral("GMLC"));
    EBYJG = number("EBYJG", QStringLiteral("BYJG"));
    ECLYH = number("ECLYH", QStringLiteral("CLHY"));
    ECLZL = number("ECLZL", QStringLiteral("CLZL"));
    ECLZZ = number("ECLZZ", QStringLiteral("CLZZ"));
    EZW = number("EZW", QStringLiteral("CLZW"), true);
    ECLWX = number("ECLWX", QStringLiteral("CLWX"));
    ELCDQ = number("ELCDQ", QStringLiteral("LCDQ"));
    ELCYB = number("ELCYB", QStringLiteral("LCYB"));
    ECJH = NewText("ECJH");
    EFDJH = NewText("EFDJH");
    ECLPL = NewText("ECLPL");
    ETFCW = NewText("ETFCW");
    ECZMC = NewText("ECZMC");
    EWKCC = NewText("EWKCC");
    ERemark = NewText("ERemark");
    EGMJG->setToolTip(QStringLiteral("元"));
    ECLYH->setToolTip(QStringLiteral("升"));
    ECLZL->setToolTip(QStringLiteral("千克"));
    ECLZZ->setToolTip(QStringLiteral("千克"));
    EZW->setToolTip(QStringLiteral("人"));

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(10, 12, 10, 10);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    int row = 0;
    // Cells of one row; a span of 2 gives a field two columns (long names of dealers and
    // owners).
    struct Cell {
        const char16_t* caption;
        QWidget* control;
        int span = 1;
    };
    const auto line = [&](QList<Cell> cells) {
        int column = 0;
        for (const Cell& c : cells) {
            AddField(grid, row, column, QString::fromUtf16(c.caption), c.control, c.control == ECPH,
                     c.span);
            column += c.span;
        }
        ++row;
    };
    line({{u"编    号:", EID}, {u"车 牌 号:", ECPH}, {u"档案编号:", EDABH}});
    line({{u"品牌型号:", ECLPP}, {u"车辆类型:", ECLLX}, {u"车辆状态:", EZT}});
    line({{u"燃料类型:", ERYLX}, {u"车辆颜色:", EYS}, {u"驾 驶 员:", EJSY}});
    line({{u"单    位:", EDW}, {u"部    门:", EBM}, {u"油卡卡号:", ECLYK}});
    line({{u"销售单位:", EDWID, 2}, {u"购买价格:", EGMJG}});
    line({{u"购买日期:", EGMDT}, {u"登记日期:", ESPDT}, {u"购买时里程:", EGMLC}});
    line({{u"核定载客数:", EZW}, {u"总 质 量:", ECLZL}, {u"核定载质量:", ECLZZ}});
    line({{u"车辆排量:", ECLPL}, {u"百公里耗油定额:", ECLYH}, {u"保养间隔里程:", EBYJG}});
    line({{u"当前加油里程:", ECLWX}, {u"当前出车里程:", ELCDQ}, {u"当前油表读数:", ELCYB}});
    line({{u"车 架 号:", ECJH}, {u"发动机号:", EFDJH}, {u"外廓尺寸:", EWKCC}});
    line({{u"所 有 人:", ECZMC, 2}, {u"停放车位:", ETFCW}});
    line({{u"备    注:", ERemark, 3}});
    grid->addWidget(PictureGroup, 0, 9, row, 1);
    grid->setRowStretch(row, 1);
    PictureGroup->setFixedWidth(240);

    // Certificates of the vehicle.
    CertPage = new QWidget;
    CertPage->setObjectName(QStringLiteral("CertPage"));
    cxGrid2 = new QTableView(CertPage);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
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

    // Bound in the order of the layout: the tab order follows the bindings.
    Bind(EID, QStringLiteral("CLCode"), QStringLiteral("编号"));
    Bind(ECPH, QStringLiteral("CLPH"), QStringLiteral("车牌号"));
    Bind(EDABH, QStringLiteral("DPH"), QStringLiteral("档案编号"));
    Bind(ECLPP, QStringLiteral("CLPP"), QStringLiteral("品牌型号"), QStringLiteral("CLPP"));
    Bind(ECLLX, QStringLiteral("CLLX"), QStringLiteral("车辆类型"), QStringLiteral("CLLX"));
    Bind(EZT, QStringLiteral("ZT"), QStringLiteral("ZT"));
    Bind(ERYLX, QStringLiteral("RYLX"), QStringLiteral("燃料类型"), QStringLiteral("RYLX"));
    Bind(EYS, QStringLiteral("CLYS"), QStringLiteral("车辆颜色"), QStringLiteral("CLYS"));
    Bind(EJSY, QStringLiteral("SJID"), QStringLiteral("驾驶员"), QStringLiteral("SJID"));
    Bind(EDW, QStringLiteral("GSBM"), QStringLiteral("单位"), QStringLiteral("GSBM"));
    Bind(EBM, QStringLiteral("GSBM1"), QStringLiteral("部门"), QStringLiteral("GSBM1"));
    Bind(ECLYK, QStringLiteral("YKID"), QStringLiteral("加油卡号"), QStringLiteral("YKID"));
    Bind(EDWID, QStringLiteral("DWID"), QStringLiteral("销售单位"), QStringLiteral("DWID"));
    Bind(EGMJG, QStringLiteral("GMJG"), QStringLiteral("购买价格"));
    Bind(EGMDT, QStringLiteral("GMdt"), QStringLiteral("购买日期"));
    Bind(ESPDT, QStringLiteral("SPDT"), QStringLiteral("登记日期"));
    Bind(EGMLC, QStringLiteral("GMLC"), QStringLiteral("购买时里程"));
    Bind(EZW, QStringLiteral("CLZW"), QStringLiteral("核定载客数"));
    Bind(ECLZL, QStringLiteral("CLZL"), QStringLiteral("总质量"));
    Bind(ECLZZ, QStringLiteral("CLZZ"), QStringLiteral("核定载质量"));
    Bind(ECLPL, QStringLiteral("CLPL"), QStringLiteral("车辆排量"));
    Bind(ECLYH, QStringLiteral("CLHY"), QStringLiteral("百公里耗油定额"));
    Bind(EBYJG, QStringLiteral("BYJG"), QStringLiteral("保养间隔里程"));
    Bind(ECLWX, QStringLiteral("CLWX"), QStringLiteral("当前加油里程"));
    Bind(ELCDQ, QStringLiteral("LCDQ"), QStringLiteral("当前出车里程"));
    Bind(ELCYB, QStringLiteral("LCYB"), QStringLiteral("当前油表读数"));
    Bind(ECJH, QStringLiteral("CJH"), QStringLiteral("车架号"));
    Bind(EFDJH, QStringLiteral("FDJH"), QStringLiteral("发动机号"));
    Bind(EWKCC, QStringLiteral("WKCC"), QStringLiteral("外廓尺寸"));
    Bind(ECZMC, QStringLiteral("CZMC"), QStringLiteral("所有人"));
    Bind(ETFCW, QStringLiteral("TFCW"), QStringLiteral("停放车位"));
    Bind(ERemark, QStringLiteral("Remark"), QStringLiteral("备注"));

    SetIdMessage(QStringLiteral("编号不能为空,请退出后重试!"));
    Require(ECPH, QStringLiteral("车牌号不能为空!"));
    SetNameControl(ECPH);
    SetUniqueName({QStringLiteral("TCar"), QStringLiteral("CLCode"), QStringLiteral("CLPH"),
                   QStringLiteral("对不起,车牌号:\"%1\"已存在!")});
    BrowseCreate();
}

void TFrJCCarAdd::ClearFields() {
    TBrowseEditDialog::ClearFields();
    for (const auto& [edit, field] : std::as_const(numbers_))
        edit->setText(QStringLiteral("0"));
    EZT->setValue(QStringLiteral("1"));
}

void TFrJCCarAdd::FillRecord(Record& record) {
    TBrowseEditDialog::FillRecord(record);
    for (const auto& [edit, field] : std::as_const(numbers_))
        record.setText(field.toStdString(), NumberText(edit->text()).toStdString());
    for (const auto& [box, field] : {std::pair{EGMDT, "GMdt"}, std::pair{ESPDT, "SPDT"}})
        if (!box->date().isValid()) record.setText(field, kDayZeroText.toStdString());
}

void TFrJCCarAdd::SetRead(bool readOnly) {
    TBrowseEditDialog::SetRead(readOnly);
    SbPrint->setEnabled(readOnly);
}

void TFrJCCarAdd::RefreshPage(int index) {
    TBrowseEditDialog::RefreshPage(index);
    if (PCinfo->widget(index) != CertPage) return;
    const QString code = EID->text().trimmed();
    try {
        if (!DM) throw std::runtime_error("no connection");
        DM->QueryData(QStringLiteral("prTCarID_Sel 3,") + QuotedArg(code), certificates_);
    } catch (const std::exception& e) {
        certificates_.close();
        ShowMessage(this,
                    {QMessageBox::Critical, QStringLiteral("提示"), ErrorText(e), QMessageBox::Ok});
        return;
    }
    // The shown columns and their least widths (an empty list keeps readable headers).
    const std::pair<const char16_t*, int> shown[] = {
        {u"序号", 60}, {u"证照名称", 200}, {u"下次检验日期", 120}};
    cxGrid2->resizeColumnsToContents();
    for (int c = 0; c < certificates_.columnCount(); ++c) {
        const QString name = certificates_.fieldName(c);
        const auto* found = std::find_if(std::begin(shown), std::end(shown), [&](const auto& s) {
            return name.compare(QString::fromUtf16(s.first), Qt::CaseInsensitive) == 0;
        });
        const bool visible = found != std::end(shown);
        cxGrid2->setColumnHidden(c, !visible);
        if (visible) cxGrid2->setColumnWidth(c, std::max(cxGrid2->columnWidth(c), found->second));
    }
}

void TFrJCCarAdd::SbPrintClick() {
    if (!Browsing()) return;
    if (!Permitted(this, QStringLiteral("030106")) || !Permitted(this, QStringLiteral("030102")))
        return;
    const QString code = EID->text().trimmed();
    if (code.isEmpty()) {
        ShowInfo(this, QStringLiteral("无数据可打印!"));
        return;
    }
    try {
        ClientDataset card;
        DM->QueryData(QStringLiteral("prTCarID_Sel 2,") + QuotedArg(code), card);
        TReportExtras extras;
        extras.pictures.insert(QStringLiteral("PictureCar"), JSYImage->Image());
        QkPrint1().PrintReportFile(true, QStringLiteral("车辆资料"), card, this, extras);
    } catch (const std::exception& e) {
        ShowInfo(this, ErrorText(e));
    }
}

} // namespace fleet::client
