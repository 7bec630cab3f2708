/*
 * Builds the full repair dialog, which holds an order's header, its item grid and the cost totals
 * in one record. SG1 has a title row, item rows and a final totals row. SetGridID numbers the rows
 * and derives each item's material and total cost plus the totals, Recompute copies those into the
 * labour and material boxes, and EQTFYChange adds the other cost into the settlement. A floating
 * table ECB offers the vehicle's known items while the item-name column is current, and picking
 * one fills the row. The computing_ flag suppresses grid change handling while code writes cells.
 */
#include "FrCLWXAddSXQC.h"

#include "FrCLWXAdd.h"

#include "ClientDataset.h"
#include "DateEdit.h"
#include "FrQuery.h"
#include "LookupEdit.h"
#include "OperationCatalogue.h"
#include "QkPrint.h"
#include "QkStringGrid.h"
#include "RepairKit.h"
#include "UnDM.h"
#include "common/PickerCatalogue.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>

namespace fleet::client {

namespace {

/// The known items under the captions the item list shows.
class ItemCaptions : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only horizontal display headers are renamed, and only for the three listed field names; any
    // other section, role or orientation passes through unchanged.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        const QVariant name = QIdentityProxyModel::headerData(section, orientation, role);
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return name;
        const QString field = name.toString();
        if (field == QStringLiteral("XMMC")) return QStringLiteral("维修项目");
        if (field == QStringLiteral("DJ")) return QStringLiteral("材料费");
        if (field == QStringLiteral("YJVa")) return QStringLiteral("工时费");
        return name;
    }
};

} // namespace

RepairTotals SetGridID(TQkStringGrid& grid) {
    RepairTotals totals;
    // Row 0 is the title row and the last row holds the totals, with item rows in between. Every
    // row from 1, the totals row included, gets its number.
    const int last = grid.RowCount() - 1;
    for (int row = 1; row <= last; ++row) {
        grid.setCells(kItemNo, row, QString::number(row));
        if (row == last) continue;
        if (grid.Cells(kItemName, row).trimmed().isEmpty()) {
            // No item: nothing computed (what stood there may be an old totals row).
            grid.setCells(kItemMaterial, row, QString());
            grid.setCells(kItemTotal, row, QString());
            continue;
        }
        // Example: quantity 2 at price 15.5 with labour 30 gives material 31 and a row total of
        // 61, and adds 31 and 30 to the running totals.
        const double material =
            GridNumber(grid.Cells(kItemQuantity, row)) * GridNumber(grid.Cells(kItemPrice, row));
        const double labour = GridNumber(grid.Cells(kItemLabour, row));
        grid.setCells(kItemMaterial, row, Money(material));
        grid.setCells(kItemTotal, row, Money(labour + material));
        totals.material += material;
        totals.labour += labour;
    }
    // The three totals cells are always rewritten, so the last row never keeps stale sums.
    grid.setCells(kItemMaterial, last, Money(totals.material));
    grid.setCells(kItemLabour, last, Money(totals.labour));
    grid.setCells(kItemTotal, last, Money(totals.material + totals.labour));
    return totals;
}

// Moves the current cell for the Enter handler. From the number it goes to the item name; from the
// name through material cost it steps one column right; from labour or total it goes to the note;
// from anywhere else it goes to the item name of the next row.
void RepairGridWalk(int& col, int& row) {
    if (col == kItemNo)
        col = kItemName;
    else if (col >= kItemName && col <= kItemMaterial)
        ++col;
    else if (col == kItemLabour || col == kItemTotal)
        col = kItemNote;
    else {
        col = kItemName;
        ++row;
    }
}

TFrCLWXAddSXQC::TFrCLWXAddSXQC(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrCLWXAddSXQC"));
    setWindowTitle(QStringLiteral("车辆维修"));
    SetRecord(op::Repair);
    SetIdMessage(QStringLiteral("编号不能为空,请退出后重试!"));
    // Owned by the dialog; ECB shows it through a proxy, and LoadItemList refills it in place.
    items_ = new ClientDataset(this);

    SetFieldWidth(200);
    AddFieldRow(EID, {u"编    号:", u"WXCode", u"编号", {}, {0, 0}});
    ECPH = UsePicker(
        Field<TLookupEdit>("ECPH",
                           {u"车 牌 号:", u"CLID", u"车牌号", u"车牌号不能为空!", {0, 1}, u"CLID"}),
        Picker::RepairVehicle);
    ESXLC = Field<QLineEdit>("ESXLC", {u"送修里程:", u"SXLC", u"送修里程", {}, {1, 0}});
    ESXLC->setValidator(new QDoubleValidator(0, 1e9, 2, ESXLC));
    ESXR = UsePicker(Field<TLookupEdit>("ESXR", {u"送 修 人:", u"SXR", u"送修人", {}, {1, 1}}),
                     Picker::RepairDriver);
    ESXDH = Field<QLineEdit>("ESXDH", {u"手 机 号:", u"SXDH", u"送修人电话", {}, {2, 0}});
    EJCR = Field<QLineEdit>("EJCR", {u"接 车 人:", u"JCR", u"接车人", {}, {2, 1}});
    ESXDT = Field<TDateEdit>("ESXDT",
                             {u"送修日期:", u"SXDT", u"送修日期", u"送修日期不能为空!", {3, 0}});
    EYJQCDT = Field<TDateEdit>("EYJQCDT", {u"预计取车:", u"YJDT", u"预计取车日期", {}, {3, 1}});
    EWXDW =
        UsePicker(Field<TLookupEdit>("EWXDW", {u"维修单位:", u"WXDW", u"维修单位", {}, {4, 0, 2}}),
                  Picker::RepairUnit);
    EGZMS = Field<QPlainTextEdit>("EGZMS", {u"故障描述:", u"GZMS", u"故障描述", {}, {5, 0, 2}});
    EGZMS->setFixedHeight(52);
    EGZMS->setTabChangesFocus(true);
    LimitMemo(EGZMS, kFaultTextLength);
    ESet = new QToolButton(FieldParent());
    ESet->setObjectName(QStringLiteral("ESet"));
    ESet->setText(QStringLiteral("…"));
    ESet->setToolTip(QStringLiteral("选择故障描述"));
    FieldGrid()->addWidget(ESet, 5, 5, Qt::AlignTop);
    connect(ESet, &QToolButton::clicked, this,
            [this] { AppendDictionaryText(EGZMS, QStringLiteral("故障描述"), kFaultTextLength); });

    SG1 = new TQkStringGrid(FieldParent());
    SG1->setObjectName(QStringLiteral("SG1"));
    SG1->setTitleList(
        {QStringLiteral("编号#0b"), QStringLiteral("维修项目#3b"), QStringLiteral("材料数量#2a"),
         QStringLiteral("材料单价#2a"), QStringLiteral("材料费#2a"), QStringLiteral("工时费#2a"),
         QStringLiteral("合计#0b"), QStringLiteral("摘要#3a"), QStringLiteral("#0a")});
    // The last column is the item code, given width 0 so it stays hidden.
    const int widths[] = {36, 170, 66, 66, 72, 66, 76, 150, 0};
    for (int col = 0; col < 9; ++col)
        SG1->setColWidths(col, widths[col]);
    SG1->setMinimumSize(720, 170);
    FieldGrid()->addWidget(SG1, 6, 0, 1, 6);
    SG1->Onchar13click = [this](TQkStringGrid*, int& col, int& row) {
        RepairGridWalk(col, row);
        // A target row on or past the totals row makes the grid row+2 long, so the target becomes
        // an item row with a new totals row below. Example: with 3 rows, Enter from row 1's note
        // lands on row 2, and the grid grows to 4.
        if (row >= SG1->RowCount() - 1) SG1->setRowCount(row + 2);
        if (col == kItemName)
            QMetaObject::invokeMethod(
                this, [this] { ShowItemList(); }, Qt::QueuedConnection);
        else
            HideItemList();
    };
    // Selection and edits route to member handlers, each of which checks computing_.
    connect(SG1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) SG1SelectCell(current.column(), current.row());
            });
    connect(SG1->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from) { SG1SetEditText(from.column(), from.row()); });

    // ECB is a child of the dialog, not of the field area, so ShowItemList maps the cell into
    // dialog coordinates to place it.
    ECB = new QTableView(this);
    ECB->setObjectName(QStringLiteral("ECB"));
    auto* captions = new ItemCaptions(ECB);
    captions->setSourceModel(items_);
    ECB->setModel(captions);
    ECB->setWindowFlag(Qt::ToolTip, false);
    ECB->setSelectionBehavior(QAbstractItemView::SelectRows);
    ECB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ECB->verticalHeader()->hide();
    ECB->verticalHeader()->setDefaultSectionSize(22);
    ECB->resize(350, 180);
    ECB->hide();
    connect(ECB, &QTableView::clicked, this,
            [this](const QModelIndex& index) { ECBDBTableView1CellClick(index.row()); });

    EWXFY = Field<QLineEdit>("EWXFY", {u"工 时 费:", u"WXFY", u"维修费用", {}, {7, 0}});
    ECLFY = Field<QLineEdit>("ECLFY", {u"材 料 费:", u"CLFY", u"材料费用", {}, {7, 1}});
    EQTFY = Field<QLineEdit>("EQTFY", {u"其它费用:", u"QTFY", u"其它费用", {}, {8, 0}});
    EJSJE = Field<QLineEdit>("EJSJE", {u"结算金额:", u"JSJE", u"结算金额", {}, {8, 1}});
    // The other cost may be negative, so it can lower the settlement; the three computed boxes are
    // read-only.
    EQTFY->setValidator(new QDoubleValidator(-1e9, 1e9, 2, EQTFY));
    for (QLineEdit* box : {EWXFY, ECLFY, EJSJE}) {
        box->setReadOnly(true);
        MarkInformationField(box);
    }
    // Typing the other cost recomputes only the settlement, from the labour and material boxes as
    // they stand.
    connect(EQTFY, &QLineEdit::textChanged, this, [this] { EQTFYChange(); });
    EQCDT =
        Field<TDateEdit>("EQCDT", {u"取车日期:", u"QCDT", u"取车日期", u"取车日期无效!", {9, 0}});
    EQCR = UsePicker(Field<TLookupEdit>("EQCR", {u"取 车 人:", u"QCR", u"取车人", {}, {9, 1}}),
                     Picker::Staff);
    ERemark = Field<QLineEdit>("ERemark", {u"备    注:", u"Remark", u"备注", {}, {10, 0, 2}});

    auto* boxes = new QHBoxLayout;
    EIsPrint = PrintSettingBox(FieldParent(), "EIsPrint", QStringLiteral("打印"),
                               QStringLiteral("IsPrint_2"));
    Eispreview = PrintSettingBox(FieldParent(), "Eispreview", QStringLiteral("打印预览"),
                                 QStringLiteral("ispreview_2"));
    // ReportSaved reads these two boxes after a save to choose between a message and printing.
    boxes->addWidget(EIsPrint);
    boxes->addWidget(Eispreview);
    boxes->addStretch();
    FieldGrid()->addLayout(boxes, 11, 0, 1, 6);

    ConnectRepairLookups(ECPH, ESXR, ESXDH, ESXLC);
    // A second handler on the same Picked signal reloads the known items, because LoadItemList
    // queries by the chosen vehicle's keyword.
    connect(ECPH, &TLookupEdit::Picked, this,
            [this] { Guarded(this, [this] { LoadItemList(); }); });
    SetNameControl(ECPH);
    FormCreate();
}

TFrCLWXAddSXQC::~TFrCLWXAddSXQC() = default;

void TFrCLWXAddSXQC::IniFrm() {
    ESXDT->setDate(BusinessDate);
    EYJQCDT->setDate(BusinessDate);
    EQCDT->setDate(BusinessDate);
    EQTFY->setText(Money(0));
    // A new order starts with three rows: the title row, one blank item row and the totals row,
    // which Recompute then fills with zero totals.
    SG1->setRowCount(3);
    SG1->ClearRows();
    Recompute();
}

void TFrCLWXAddSXQC::FillFromRow(const ClientDataset& data, int row) {
    LoadRecord(1, data.text(row, u"编号"));
}

// The int argument is ignored.
void TFrCLWXAddSXQC::LoadRecord(int, const QString& id) {
    ClientDataset head;
    if (!LoadById(QStringLiteral("prTWXid_Sel"), id, head)) return;
    TEditDialog::FillFromRow(head, 0);
    EQTFY->setText(Money(head.doubleValue(0, u"其它费用")));
    // An order not yet picked up has no valid pick-up date, so it defaults to the business date.
    if (!EQCDT->date().isValid()) EQCDT->setDate(BusinessDate);
    SetMXData(id);
    // Reset only after the items are in the grid, so neither header nor items count as edits.
    ResetModified();
}

void TFrCLWXAddSXQC::SetMXData(const QString& id) {
    ClientDataset rows;
    LoadById(QStringLiteral("prTWXMX_Sel"), id, rows);
    // Set while rows are written, so cell changes don't trigger a recompute over half-filled rows;
    // Recompute runs once at the end.
    computing_ = true;
    // The items plus the title row, one blank item row and the totals row. Example: 2 items give 5
    // rows, with the totals on row 4.
    SG1->setRowCount(rows.rowCount() + 3);
    SG1->ClearRows();
    for (int r = 0; r < rows.rowCount(); ++r) {
        SG1->setCells(kItemName, r + 1, rows.text(r, u"WXXM").trimmed());
        SG1->setCells(kItemQuantity, r + 1, rows.text(r, u"CLSL").trimmed());
        SG1->setCells(kItemPrice, r + 1, Money(rows.doubleValue(r, u"CLDJ")));
        // The stored material cost shows only until Recompute replaces it with quantity times
        // price.
        SG1->setCells(kItemMaterial, r + 1, Money(rows.doubleValue(r, u"CLJE")));
        SG1->setCells(kItemLabour, r + 1, Money(rows.doubleValue(r, u"GSFY")));
        SG1->setCells(kItemNote, r + 1, rows.text(r, u"SM").trimmed());
    }
    computing_ = false;
    Recompute();
}

void TFrCLWXAddSXQC::Recompute() {
    // Returns at once while code is writing cells; this breaks the loop in which SetGridID's
    // writes raise dataChanged back into here.
    if (computing_) return;
    computing_ = true;
    const RepairTotals totals = SetGridID(*SG1);
    computing_ = false;
    EWXFY->setText(Money(totals.labour));
    ECLFY->setText(Money(totals.material));
    EQTFYChange();
}

void TFrCLWXAddSXQC::EQTFYChange() {
    // Example: labour 30, material 31 and other 5 give a settlement of 66.
    EJSJE->setText(
        Money(GridNumber(EWXFY->text()) + GridNumber(ECLFY->text()) + GridNumber(EQTFY->text())));
}

void TFrCLWXAddSXQC::SG1SelectCell(int col, int row) {
    // Room below the entered items: the totals move down a row.
    if (!computing_ && row >= SG1->RowCount() - 3) {
        computing_ = true;
        const int last = SG1->RowCount() - 1;
        for (int c = 0; c < SG1->ColCount(); ++c)
            SG1->setCells(c, last, QString());
        SG1->setRowCount(SG1->RowCount() + 1);
        computing_ = false;
        Recompute();
    }
    if (col == kItemName)
        ShowItemList();
    else
        HideItemList();
}

void TFrCLWXAddSXQC::SG1SetEditText(int col, int) {
    if (computing_) return;
    Recompute();
    // The list is refreshed only when the edited cell is an item name and that column is still
    // current.
    if (col == kItemName && SG1->Col() == kItemName) ShowItemList(); // typing filters it
}

void TFrCLWXAddSXQC::LoadItemList() {
    DM->QueryData(QStringLiteral("prTWXXMCL_Sel ") + QuotedArg(ECPH->HelpKeyword().trimmed()),
                  *items_);
    for (int c = 0; c < items_->columnCount(); ++c) {
        const QString name = items_->fieldName(c);
        // The identifier and ZJM stay in the model, for the pick and the filter, but are hidden
        // from view.
        ECB->setColumnHidden(c, name == QStringLiteral("XMID") || name == QStringLiteral("ZJM"));
    }
    // Widths are set only for the columns the query returned.
    for (const auto& [name, width] : {std::pair{u"XMMC", 180}, {u"DJ", 70}, {u"YJVa", 70}})
        if (const int col = items_->fieldIndex(name); col >= 0) ECB->setColumnWidth(col, width);
}

void TFrCLWXAddSXQC::ShowItemList() {
    // Nothing shows before items are loaded or when the current column isn't the item name.
    if (!items_->isActive() || SG1->Col() != kItemName) return;
    const QString text = SG1->Cells(kItemName, SG1->Row()).trimmed();
    for (int r = 0; r < items_->rowCount(); ++r) {
        // An empty cell shows every item. Otherwise a row matches when its name contains the text,
        // ignoring case, or its ZJM contains the text in upper case.
        const bool match = text.isEmpty() ||
                           items_->text(r, u"XMMC").contains(text, Qt::CaseInsensitive) ||
                           items_->text(r, u"ZJM").contains(text.toUpper());
        ECB->setRowHidden(r, !match);
    }
    const QRect cell = SG1->visualRect(SG1->model()->index(SG1->Row(), kItemName));
    // The list is placed just under the current name cell and raised above the fields.
    ECB->move(SG1->viewport()->mapTo(this, cell.bottomLeft()));
    ECB->raise();
    ECB->show();
}

void TFrCLWXAddSXQC::HideItemList() {
    ECB->hide();
}

void TFrCLWXAddSXQC::ECBDBTableView1CellClick(int row) {
    // Clicks outside the loaded rows are ignored.
    if (row < 0 || row >= items_->rowCount()) return;
    const int line = SG1->Row();
    // The cell writes happen under computing_, and a single Recompute follows once focus is on the
    // quantity.
    computing_ = true;
    SG1->setCells(kItemName, line, items_->text(row, u"XMMC").trimmed());
    // A picked item starts at quantity 1, so its material cost equals the price until the user
    // changes it.
    SG1->setCells(kItemQuantity, line, QStringLiteral("1"));
    SG1->setCells(kItemPrice, line, Money(items_->doubleValue(row, u"DJ")));
    SG1->setCells(kItemLabour, line, Money(items_->doubleValue(row, u"YJVa")));
    SG1->setCells(kItemCode, line, items_->text(row, u"XMID").trimmed());
    computing_ = false;
    HideItemList();
    SG1->MoveTo(kItemQuantity, line);
    SG1->setFocus();
    Recompute();
}

QString TFrCLWXAddSXQC::CheckData() {
    // Recompute runs first, so the read-only totals that the common checks see match the grid.
    Recompute();
    return TEditDialog::CheckData();
}

QList<Record> TFrCLWXAddSXQC::ItemRecords() const {
    QList<Record> records;
    // Only rows between the title row and the totals row with a non-blank name become items; the
    // code column is not among the saved fields.
    for (int row = 1; row < SG1->RowCount() - 1; ++row) {
        if (SG1->Cells(kItemName, row).trimmed().isEmpty()) continue;
        Record item(TWXMXRec);
        item.setText("XMMC", SG1->Cells(kItemName, row).trimmed().toStdString());
        item.setDouble("GSFY", GridNumber(SG1->Cells(kItemLabour, row)));
        item.setDouble("CLSL", GridNumber(SG1->Cells(kItemQuantity, row)));
        item.setDouble("CLDJ", GridNumber(SG1->Cells(kItemPrice, row)));
        item.setDouble("CLJE", GridNumber(SG1->Cells(kItemMaterial, row)));
        item.setText("SM", SG1->Cells(kItemNote, row).trimmed().toStdString());
        records << item;
    }
    return records;
}

void TFrCLWXAddSXQC::FillRecord(Record& record) {
    // Recompute runs before the common fill copies the boxes, so the totals saved match the items
    // sent.
    Recompute();
    TEditDialog::FillRecord(record);
    record.setInt("ItemCount", ItemRecords().size());
}

int TFrCLWXAddSXQC::SendRecord(const Record& record, QString& code, QString& msg) {
    Variant data;
    RecordToVariant(record, data);
    const QList<Record> items = ItemRecords();
    const std::vector<Record> lines(items.begin(), items.end());
    // With no item rows, the detail goes out as an empty Variant rather than an empty list.
    Variant ms = lines.empty() ? Variant() : RecordsToVariant(lines);
    const int status = SetDataVar(op::Repair, data, ms);
    // After the call, data's text becomes the returned code and ms carries the message.
    code = QString::fromStdString(data.toText());
    // The error comes from LastCallError only when the status is -1 and ms holds no text;
    // otherwise ms's text is the message.
    msg = status == -1 && ms.kind() != Variant::Kind::Text ? LastCallError()
                                                           : QString::fromStdString(ms.toText());
    return status;
}

void TFrCLWXAddSXQC::ReportSaved(const QString& msg) {
    // With neither box ticked, the save message is shown. With either box ticked, the order is
    // printed instead, previewed when the preview box is ticked, and no message is shown.
    if (!EIsPrint->isChecked() && !Eispreview->isChecked()) {
        ShowInfo(this, msg);
        return;
    }
    QkPrint1().PrintOrderForm(Eispreview->isChecked(), 2, EID->text().trimmed(), this);
}

void TFrCLWXAddSXQC::showEvent(QShowEvent* event) {
    TEditDialog::showEvent(event);
    // On every show, the item-code column is hidden again, the totals are redone and the known
    // items are reloaded. A vehicle filled in by loading an order therefore gets its item list
    // without a pick.
    SG1->setColWidths(kItemCode, 0);
    Recompute();
    Guarded(this, [this] { LoadItemList(); });
}

} // namespace fleet::client
