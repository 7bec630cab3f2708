/*
 * Edits vehicle insurance policies and lists them. The dialog's item grid holds name, amount and
 * note per row, with a totals row last. Each recompute compacts the rows and sums the amounts into
 * the commercial premium. That premium plus compulsory insurance and vehicle tax gives the total.
 * Recomputes follow amount edits, F12, name picks and moving near the grid's end; `computing_`
 * keeps the grid's own writes from starting nested passes. Saving sends the policy record and its
 * item records in one call. The list adds an option combo whose value becomes an extra select
 * argument.
 */
#include "FrCLBX.h"

#include "ClientDataset.h"
#include "DateEdit.h"
#include "FrQuery.h"
#include "LookupEdit.h"
#include "OperationCatalogue.h"
#include "QkStringGrid.h"
#include "RecordField.h"
#include "RepairKit.h"
#include "UnDM.h"
#include "ValueCombo.h"
#include "common/FrFile.h"
#include "common/ModuleCommon.h"
#include "common/PickerCatalogue.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QShortcut>
#include <QVBoxLayout>

namespace fleet::client {

namespace {

// Grid column indices; a fifth, zero-width column follows the note.
enum PolicyColumn { kNo = 0, kName = 1, kAmount = 2, kNote = 3 };

/// A premium box's amount as the record carries it ("950.00").
QString AmountText(const QLineEdit* box) {
    return Money(GridNumber(box->text()));
}

} // namespace

double SetPolicyGridID(TQkStringGrid& grid) {
    // Row 0 is titles and the last row holds the total; rows 1 to last-1 are items.
    const int last = grid.RowCount() - 1;
    // Rows without a name go; the named ones close up.
    int to = 1;
    // Example with last = 4 and names "A", "", "B" in rows 1–3: "B" moves to row 2, to ends at 3,
    // and row 3 is cleared below.
    for (int row = 1; row < last; ++row) {
        if (grid.Cells(kName, row).trimmed().isEmpty()) continue;
        if (to != row)
            for (int c = 0; c < grid.ColCount(); ++c)
                grid.setCells(c, to, grid.Cells(c, row));
        ++to;
    }
    // Clears every row past the compacted items, including the source rows whose contents moved
    // up.
    for (int row = to; row < last; ++row)
        for (int c = 0; c < grid.ColCount(); ++c)
            grid.setCells(c, row, QString());
    double sum = 0;
    // Every row up to the totals row gets its number, the totals row too (4 in the example above);
    // only rows before to are summed.
    for (int row = 1; row <= last; ++row) {
        grid.setCells(kNo, row, QString::number(row));
        if (row < to) sum += GridNumber(grid.Cells(kAmount, row));
    }
    // The totals row shows no name and the sum in money form.
    grid.setCells(kName, last, QString());
    grid.setCells(kAmount, last, Money(sum));
    return sum;
}

// ---- dialog ----------------------------------------------------------------------------------

TFrCLBXAdd::TFrCLBXAdd(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrCLBXAdd"));
    setWindowTitle(QStringLiteral("车辆保险"));
    SetRecord(op::Insurance);
    SetIdMessage(QStringLiteral("编号不能为空,请退出后重试!"));
    AddFieldRow(EID, {{}, u"BXCode", u"编号", {}, kOffGrid});
    EID->hide();
    SetFieldWidth(180);
    ECPH = UsePicker(
        Field<TLookupEdit>("ECPH",
                           {u"车 牌 号:", u"CLID", u"车牌号", u"车牌号不能为空!", {0, 0}, u"CLID"}),
        Picker::Vehicle);
    EBXType = Field<QComboBox>("EBXType", {u"保单类别:", u"BXType", u"保单类别", {}, {0, 1}});
    EBXDW =
        UsePicker(Field<TLookupEdit>("EBXDW", {u"保险单位:", u"DWID", u"保险单位", {}, {1, 0, 2}}),
                  Picker::Insurer);
    ELXR = Field<QLineEdit>("ELXR", {u"联 系 人:", u"BXLXR", u"联系人", {}, {2, 0}});
    ELXDH = Field<QLineEdit>("ELXDH", {u"联系电话:", u"BXLXDH", u"联系电话", {}, {2, 1}});
    ETBR = Field<QLineEdit>("ETBR", {u"投 保 人:", u"BXR", u"投保人", {}, {3, 0}});
    EBDH = Field<QLineEdit>("EBDH", {u"保 单 号:", u"BDBH", u"保单号", u"保单号不能为空!", {3, 1}});
    EJQX = Field<QLineEdit>("EJQX", {u"交 强 险:", u"JQX", u"交强险", {}, {4, 0}});
    EBXCCS = Field<QLineEdit>("EBXCCS", {u"车 船 税:", u"BXCCS", u"车船税", {}, {4, 1}});
    ESYX = Field<QLineEdit>("ESYX", {u"商 业 险:", u"SYX", u"商业险", {}, {5, 0}});
    // EHJ has no record field or alias, so it is only computed, never loaded or sent as such.
    EHJ = Field<QLineEdit>("EHJ", {u"总 费 用:", {}, {}, {}, {5, 1}});
    for (QLineEdit* box : {EJQX, EBXCCS})
        box->setValidator(new QDoubleValidator(0, 1e9, 2, box));
    // The commercial premium and the total are derived, so both are read-only.
    for (QLineEdit* box : {ESYX, EHJ}) {
        box->setReadOnly(true);
        MarkInformationField(box);
    }
    // Recompute's setText on ESYX also emits textChanged, so an item change flows through ESYX
    // into EHJ.
    for (QLineEdit* box : {EJQX, EBXCCS, ESYX})
        connect(box, &QLineEdit::textChanged, this, [this] { EHJChange(); });
    EBedt = Field<TDateEdit>("EBedt", {u"起始日期:", u"Bedt", u"起始日期", {}, {6, 0}});
    EEndt = Field<TDateEdit>("EEndt", {u"终止日期:", u"Endt", u"终止日期", {}, {6, 1}});
    EJBR = UsePicker(Field<TLookupEdit>("EJBR", {u"经 办 人:", u"JBR", u"经办人", {}, {7, 0}}),
                     Picker::Staff);
    EJBDT = Field<TDateEdit>("EJBDT", {u"经办日期:", u"JBDT", u"经办日期", {}, {7, 1}});
    ERemark = Field<QLineEdit>("ERemark", {u"备    注:", u"Remark", u"备注", {}, {8, 0, 2}});

    SG1 = new TQkStringGrid(FieldParent());
    SG1->setObjectName(QStringLiteral("SG1"));
    SG1->setTitleList({QStringLiteral("编号#0b"), QStringLiteral("保险名称#3a"),
                       QStringLiteral("金额（元）#2a"), QStringLiteral("说明#3a"),
                       QStringLiteral("#0a")});
    // The last column is zero width, so it is hidden.
    const int widths[] = {40, 170, 100, 150, 0};
    for (int col = 0; col < 5; ++col)
        SG1->setColWidths(col, widths[col]);
    SG1->setMinimumHeight(150);
    SG1->setF12(true); // F12 recomputes here
    FieldGrid()->addWidget(new QLabel(QStringLiteral("保险明细:"), FieldParent()), 9, 0,
                           Qt::AlignTop | Qt::AlignRight);
    FieldGrid()->addWidget(SG1, 9, 1, 1, 5);
    // Enter in the name column opens the name list. The call is queued so it runs after the grid
    // finishes the key. From the note column it moves to the next row's name, adding a row once
    // that row reaches the totals row. Elsewhere it steps one column right.
    SG1->Onchar13click = [this](TQkStringGrid*, int& col, int& row) {
        if (col == kName) {
            QMetaObject::invokeMethod(
                this, [this] { ShowNames(); }, Qt::QueuedConnection);
        } else if (col >= kNote) {
            col = kName;
            ++row;
            if (row >= SG1->RowCount() - 1) SG1->setRowCount(SG1->RowCount() + 1);
        } else {
            ++col;
        }
    };
    connect(SG1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Ignored during a recompute so moves caused by the grid's own writes start no
                // pass.
                if (!current.isValid() || computing_) return;
                // Within three rows of the end (e.g. row 3 or later when RowCount is 6) a row is
                // added and recomputed, so empty rows stay ahead of the totals row.
                if (current.row() >= SG1->RowCount() - 3) {
                    SG1->setRowCount(SG1->RowCount() + 1);
                    Recompute();
                }
                // Leaving the name column hides the name list.
                if (current.column() != kName) ENames->hide();
            });
    connect(SG1->model(), &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& at) {
        // Amounts follow as typed; an emptied name goes at the next recomputation.
        if (!computing_ && at.column() == kAmount) Recompute();
    });
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(f12, &QShortcut::activated, this, [this] { Recompute(); });

    // The name list is a child of the dialog, not the grid; ShowNames places it under the current
    // name cell.
    ENames = new QListWidget(this);
    ENames->setObjectName(QStringLiteral("ENames"));
    ENames->resize(200, 150);
    ENames->hide();
    // A clicked name fills the current row's name, then the cursor moves to that row's amount and
    // the sums are redone.
    connect(ENames, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        SG1->setCells(kName, SG1->Row(), item->text());
        ENames->hide();
        SG1->MoveTo(kAmount, SG1->Row());
        SG1->setFocus();
        Recompute();
    });
    // The insurer's contact and telephone come with it.
    connect(EBXDW, &TLookupEdit::Picked, this, [this](TFrQuery& picker, int row) {
        ELXR->setText(picker.ADOQuery1().text(row, u"联系人").trimmed());
        ELXDH->setText(picker.ADOQuery1().text(row, u"电话").trimmed());
    });
    // If loading fails, the type combo and the name list stay empty; IniFrm copes with an empty
    // combo.
    Guarded(this, [this] {
        for (const ComboItem& item : ComboItems(9))
            EBXType->addItem(item.text);
        ClientDataset names;
        // Only the first column (ZDMC) of the TCode rows with LB 'SYXZ' becomes a name.
        DM->QueryData(QStringLiteral("Select ZDMC,ZJM from dbo.TCode where LB='SYXZ'"), names);
        for (int r = 0; r < names.rowCount(); ++r)
            ENames->addItem(names.text(r, 0).trimmed());
    });
    SetNameControl(ECPH);
    FormCreate();
}

void TFrCLBXAdd::IniFrm() {
    // Selects the first policy type when any were loaded.
    if (EBXType->count() > 0) EBXType->setCurrentIndex(0);
    EBedt->setDate(BusinessDate);
    EEndt->setDate(BusinessDate.addMonths(12));
    EJBDT->setDate(BusinessDate);
    // Four rows: titles, two empty items and the totals row.
    SG1->setRowCount(4);
    SG1->ClearRows();
    Recompute();
}

void TFrCLBXAdd::SetEdit(const QString& id) {
    ClientDataset row;
    // If the policy cannot be read, the items are not loaded either.
    if (!LoadById(QStringLiteral("prTBXID_Sel"), id, row)) return;
    TEditDialog::FillFromRow(row, 0);
    // Reformats the loaded amounts to two decimals, e.g. "950" to "950.00".
    for (QLineEdit* box : {EJQX, EBXCCS})
        box->setText(Money(GridNumber(box->text())));
    SetMXData(id);
    // Loaded values, items included, do not count as changes.
    ResetModified();
}

void TFrCLBXAdd::SetMXData(const QString& id) {
    ClientDataset rows;
    // Items come ordered by XZID; name and note are read by column index, the amount by name.
    DM->QueryData(QStringLiteral(" select XZID,TBJE,Remark from dbo.TBXMX a  where BXID=") +
                      QuotedArg(id.trimmed()) + QStringLiteral(" order by XZID"),
                  rows);
    // Set while filling so the grid's signals start no pass per cell. It is cleared before
    // Recompute, which would otherwise return at once.
    computing_ = true;
    // Example: 3 items give 7 rows: titles, items in rows 1–3, two spare rows, totals in row 6.
    SG1->setRowCount(rows.rowCount() + 4);
    SG1->ClearRows();
    for (int r = 0; r < rows.rowCount(); ++r) {
        SG1->setCells(kName, r + 1, rows.text(r, 0).trimmed());
        SG1->setCells(kAmount, r + 1, QString::number(rows.doubleValue(r, u"TBJE")));
        SG1->setCells(kNote, r + 1, rows.text(r, 2).trimmed());
    }
    computing_ = false;
    Recompute();
}

void TFrCLBXAdd::FillFromRow(const ClientDataset& data, int row) {
    // Ignores the row's other fields and reloads the whole policy by its 编号.
    SetEdit(data.text(row, u"编号"));
}

void TFrCLBXAdd::Recompute() {
    // SetPolicyGridID writes amount cells, whose dataChanged would otherwise call back in here.
    if (computing_) return;
    computing_ = true;
    const double sum = SetPolicyGridID(*SG1);
    computing_ = false;
    // Set after the guard is cleared; its textChanged updates EHJ.
    ESYX->setText(Money(sum));
}

void TFrCLBXAdd::EHJChange() {
    // Example: 950 + 2000 + 300 gives "3250.00".
    EHJ->setText(
        Money(GridNumber(EJQX->text()) + GridNumber(ESYX->text()) + GridNumber(EBXCCS->text())));
}

void TFrCLBXAdd::ShowNames() {
    // The queued call may run after the cursor has left the name column; then nothing is shown.
    if (SG1->Col() != kName) return;
    const QRect cell = SG1->visualRect(SG1->model()->index(SG1->Row(), kName));
    // The list is placed under the cell, with the cell's bottom-left mapped from the grid's
    // viewport into dialog coordinates.
    ENames->move(SG1->viewport()->mapTo(this, cell.bottomLeft()));
    ENames->raise();
    ENames->show();
    ENames->setFocus();
}

void TFrCLBXAdd::FillRecord(Record& record) {
    // Recomputes first so the grid and ESYX reflect the latest edits before the record is built.
    Recompute();
    TEditDialog::FillRecord(record);
    // The three premiums are written in money form over whatever the base FillRecord put there.
    SetField(record, u"JQX", AmountText(EJQX));
    SetField(record, u"BXCCS", AmountText(EBXCCS));
    SetField(record, u"SYX", AmountText(ESYX));
    int count = 0;
    // Counts named rows between titles and totals, with the same rule SendRecord uses, so
    // ItemCount matches the items sent.
    for (int row = 1; row < SG1->RowCount() - 1; ++row)
        if (!SG1->Cells(kName, row).trimmed().isEmpty()) ++count;
    record.setInt("ItemCount", count);
}

int TFrCLBXAdd::SendRecord(const Record& record, QString& code, QString& msg) {
    std::vector<Record> items;
    for (int row = 1; row < SG1->RowCount() - 1; ++row) {
        if (SG1->Cells(kName, row).trimmed().isEmpty()) continue;
        Record item(TBXMXRec);
        item.setText("XZID", SG1->Cells(kName, row).trimmed().toStdString());
        item.setText("TBJE", QString::number(GridNumber(SG1->Cells(kAmount, row))).toStdString());
        item.setText("Remark", SG1->Cells(kNote, row).trimmed().toStdString());
        items.push_back(item);
    }
    Variant data;
    RecordToVariant(record, data);
    // With no named items, an empty Variant is sent.
    Variant ms = items.empty() ? Variant() : RecordsToVariant(items);
    const int status = SetDataVar(op::Insurance, data, ms);
    // code is read from data as it stands after the call.
    code = QString::fromStdString(data.toText());
    // msg is LastCallError only when the status is -1 and ms did not come back as text; otherwise
    // it is ms as text.
    msg = status == -1 && ms.kind() != Variant::Kind::Text ? LastCallError()
                                                           : QString::fromStdString(ms.toText());
    return status;
}

// ---- list ------------------------------------------------------------------------------------

ListScreenConfig TFrCLBX::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrCLBX");
    c.caption = QStringLiteral("车辆保险");
    c.authCode = QStringLiteral("0603");
    c.actionAuth.print = QStringLiteral("060305");
    c.selectProc = QStringLiteral("prTBX_Sel");
    c.args = ListArgs::KeywordUserPeriod;
    c.keywordHint = QStringLiteral("查询关键字：'车牌号','保单号','保险单位','投保人'");
    c.periodCaption = QStringLiteral("经办日期");
    const auto col = [](const char16_t* name, int width, bool sum = false) {
        return GridColumn{QString::fromUtf16(name), {}, width, true, sum};
    };
    c.columns = {col(u"编号", 90),
                 col(u"车牌号", 90),
                 col(u"保单号", 130),
                 col(u"保险单位", 150),
                 col(u"联系人", 70),
                 col(u"联系电话", 100),
                 col(u"起始日期", 90),
                 col(u"终止日期", 90),
                 col(u"投保人", 80),
                 col(u"交强险", 80, true),
                 col(u"商业险", 80, true),
                 col(u"车船税", 80, true),
                 col(u"合计金额", 90, true),
                 col(u"经办人", 70),
                 col(u"经办日期", 90),
                 col(u"备注", 150),
                 col(u"保单类别", 110),
                 col(u"单位", 110),
                 col(u"部门", 90)};
    c.tableName = QStringLiteral("TBX");
    c.dialog = [](QWidget* parent) -> TEditDialog* { return new TFrCLBXAdd(parent); };
    c.remove.kind = ListDelete::Generic;
    c.remove.question = QStringLiteral("您确定要删除车辆:\"{车牌号}\"保单号:\"{保单号}\"的保单吗?");
    c.remove.table = 24;
    c.actions = {{QStringLiteral("SbFile"), QStringLiteral("附件[F9]"), QStringLiteral("060304"),
                  [](TListScreen& s) { static_cast<TFrCLBX&>(s).SbFileClick(); }, Qt::Key_F9,
                  QStringLiteral("附"), QStringLiteral("附件")}};
    return c;
}

TFrCLBX::TFrCLBX(QWidget* parent) : TListScreen(Config(), parent) {
    // Created under the period boxes' parent so it can join their row.
    EBXZT = new TValueCombo(EEndt->parentWidget());
    EBXZT->setObjectName(QStringLiteral("EBXZT"));
    EBXZT->setItems({{QStringLiteral("全部"), QStringLiteral("0")},
                     {QStringLiteral("最近一次保单"), QStringLiteral("1")},
                     {QStringLiteral("有效保单"), QStringLiteral("2")}},
                    QStringLiteral("1"));
    // Beside the period boxes.
    for (QLayout* rows = EEndt->parentWidget()->layout(); rows;) {
        for (int i = 0; i < rows->count(); ++i) {
            auto* line = qobject_cast<QHBoxLayout*>(rows->itemAt(i)->layout());
            if (!line || line->indexOf(EEndt) < 0) continue;
            const int at = line->indexOf(EEndt) + 1;
            line->insertWidget(at, new QLabel(QStringLiteral("选项:"), EEndt->parentWidget()));
            line->insertWidget(at + 1, EBXZT);
        }
        break;
    }
    // The period: from January 1 of the business year to the business date.
    EBedt->setDate(QDate(BusinessDate.year(), 1, 1));
    EEndt->setDate(BusinessDate);
    // Connected after setItems, so the initial choice triggers no refresh; each later change
    // re-queries with the current keyword.
    connect(EBXZT, &QComboBox::currentIndexChanged, this,
            [this] { RefreshList(EQuery->text().trimmed(), {}); });
}

QStringList TFrCLBX::SelectArguments(const QString& keyword) const {
    QStringList args = TListScreen::SelectArguments(keyword);
    // With no combo or an empty value, "0" (全部) is sent.
    const QString filter =
        EBXZT && !EBXZT->value().isEmpty() ? EBXZT->value() : QStringLiteral("0");
    // Goes in as the third argument, after the first two the base class builds.
    args.insert(2, filter);
    return args;
}

void TFrCLBX::SbFileClick() {
    const int row = cxGrid1->currentSourceRow();
    if (!ADOQuery1().isActive() || ADOQuery1().isEmpty() || row < 0) {
        ShowInfo(this, QStringLiteral("无数据,不可上传附件!"));
        return;
    }
    FileOwner owner;
    // The attachment owner comes from the current row's 编号, CLID and 车牌号.
    owner.GLID = ADOQuery1().text(row, u"编号").trimmed();
    owner.CLID = ADOQuery1().text(row, u"CLID").trimmed();
    owner.CLPH = ADOQuery1().text(row, u"车牌号").trimmed();
    owner.Type = 2;
    TFrFile::Execute(this, owner);
}

} // namespace fleet::client
