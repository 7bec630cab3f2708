/*
 * Holds the approval-flow wizard and the flow tree screen. The wizard has two pages, reached only
 * through its buttons: first the flow's name, then the step grid `SG1`. In that grid, row 0 holds
 * the titles and steps start at row 1. A narrow fifth column keeps the kind value "1" or "2" next
 * to the kind text shown to the user. Two overlay editors sit over the kind and signer cells as
 * the current cell moves. On saving, `Steps` collects the non-blank rows, `CheckData` limits their
 * sizes in GBK bytes, and `SendRecord` sends one head record plus one record per step. The tree
 * lists flows and their steps by "编号" and "Prid", so editing or deleting any row acts on the whole
 * flow.
 */
#include "FrJCHJ.h"

#include "AboutBox.h"
#include "ClientDataset.h"
#include "FrJCHJQZR.h"
#include "GbkCodec.h"
#include "OperationCatalogue.h"
#include "QkStringGrid.h"
#include "RecordField.h"
#include "UnDM.h"
#include "ValueCombo.h"
#include "common/ModuleCommon.h"
#include "common/TreeList.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

namespace fleet::client {

namespace {

// `kKindValue` is the 3-pixel column that holds the kind as "1" or "2"; `Steps` and `PlaceOverlay`
// read it alongside the visible text.
enum Column { kNumber = 0, kName = 1, kKind = 2, kSigners = 3, kKindValue = 4 };

// Value "1": any one signer moves the flow on. Value "2" (next line): every named signer must sign
// first.
const QString kAnySigner = QStringLiteral("任意人签字");
const QString kAllSigners = QStringLiteral("指定人签字");

// Counts the text's length in GBK bytes, where a Chinese character takes two bytes and a letter
// one. So 20 bytes means 10 Chinese characters or 20 letters.
std::size_t GbkBytes(const QString& text) {
    return fleet::Utf8ToGbk(text.toStdString()).size();
}

// Splits on ASCII or full-width commas and semicolons, "、" and whitespace, and drops empty parts.
// For example, "A，B;; C" gives A, B and C.
QStringList SignerNames(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[,，;；、\\s]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

} // namespace

// ---- the wizard ------------------------------------------------------------------------------

TFrJCLCXD::TFrJCLCXD(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrJCLCXD"));
    setWindowTitle(QStringLiteral("流程向导"));
    SetRecord(op::ApprovalFlow);

    auto* body = new QVBoxLayout(Body());
    body->setContentsMargins(8, 8, 8, 8);
    RPCon = new QTabWidget(Body());
    RPCon->setObjectName(QStringLiteral("RPCon"));
    body->addWidget(RPCon);

    // Page 1: the name.
    auto* namePage = new QWidget(RPCon);
    auto* nameLayout = new QVBoxLayout(namePage);
    auto* nameGroup = new QGroupBox(QStringLiteral("流程名称"), namePage);
    nameLayout->addWidget(nameGroup);
    nameLayout->addStretch(1);
    // Fields created after this go into the name group's grid instead of the dialog's default
    // grid.
    SetFieldGrid(FormGrid(nameGroup, FormGridStyle::Page));
    AddFieldRow(EID, {{}, u"LCID", u"编号", {}, kOffGrid});
    EID->hide();
    SetFieldWidth(300);
    EMC =
        Field<QLineEdit>("EMC", {u"流程名称:", u"LCMC", u"流程名称", u"流程名称不能为空!", {0, 0}});
    ERemark = Field<QLineEdit>("ERemark", {u"备    注:", u"Remark", u"备注", {}, {1, 0}});
    SetFieldWidth(0);
    // The name is checked against what the record holds (`CheckData`), not cut by the box.
    EMC->setMaxLength(200);
    // The remark is cut at 40 characters by the box itself, unlike the name.
    ERemark->setMaxLength(40);
    RPCon->addTab(namePage, QStringLiteral("定义流程名称"));

    // Page 2: the steps.
    auto* stepPage = new QWidget(RPCon);
    auto* stepLayout = new QVBoxLayout(stepPage);
    SG1 = new TQkStringGrid(stepPage);
    SG1->setObjectName(QStringLiteral("SG1"));
    SG1->setTitleList({QStringLiteral("编号[F12]#0b"), QStringLiteral("步骤名称#3a"),
                       QStringLiteral("步骤类型#0a"), QStringLiteral("签字人#0a"),
                       QStringLiteral("#0a")});
    // Ten rows give nine step rows under the title row; Enter on the last step row adds rows as
    // needed.
    SG1->setRowCount(10);
    const int widths[] = {58, 93, 84, 185, 3};
    for (int c = 0; c < 5; ++c)
        SG1->setColWidths(c, widths[c]);
    SG1->setF12(false);
    SG1->setQkMoveCol(false);
    SG1->setMinimumSize(460, 230);
    stepLayout->addWidget(SG1, 1);
    auto* note =
        new QLabel(QStringLiteral("注:流程根据步骤编号依次执行!\n"
                                  "任意人签字:多人签字时任意签字人在签字后将执行下一步骤签字!\n"
                                  "指定人签字:指定签字人必须全部签字后才执行下一步骤!\n"
                                  "选择\"编号\"按F12可删除步骤."),
                   stepPage);
    note->setStyleSheet(QStringLiteral("color: #a03000;"));
    stepLayout->addWidget(note);
    RPCon->addTab(stepPage, QStringLiteral("定义流程步骤"));
    RPCon->tabBar()->setEnabled(false); // the buttons lead through the pages

    auto* steps = new QHBoxLayout;
    steps->addStretch(1);
    RBUP = new QPushButton(QStringLiteral("上一步"), Body());
    RBUP->setObjectName(QStringLiteral("RBUP"));
    // The tag matches the number that `RBClick` receives for the same button.
    RBUP->setProperty("tag", 1);
    RBNext = new QPushButton(QStringLiteral("下一步"), Body());
    RBNext->setObjectName(QStringLiteral("RBNext"));
    RBNext->setProperty("tag", 2);
    steps->addWidget(RBUP);
    steps->addWidget(RBNext);
    body->addLayout(steps);
    // The dialog's own save button becomes "完成"; `ShowPage` enables it only on the step page, so
    // nothing can be saved from the name page.
    RBAdd = SbSave;
    RBAdd->setText(QStringLiteral("完成"));
    RBAdd->setProperty("tag", 3);
    SbClose->setText(QStringLiteral("退出"));
    connect(RBUP, &QPushButton::clicked, this, [this] { RBClick(1); });
    connect(RBNext, &QPushButton::clicked, this, [this] { RBClick(2); });

    SetNameControl(EMC);
    FormCreate();

    // The overlays of the two chosen cells, made after the form's editors were prepared so
    // that Enter in them is the grid's.
    EHJLX = new TValueCombo(SG1->viewport());
    EHJLX->setObjectName(QStringLiteral("EHJLX"));
    // The overlay's values match `kKindValue`; "1" is the default.
    EHJLX->setItems({{kAnySigner, QStringLiteral("1")}, {kAllSigners, QStringLiteral("2")}},
                    QStringLiteral("1"));
    EQZR = new QLineEdit(SG1->viewport());
    EQZR->setObjectName(QStringLiteral("EQZR"));
    // The signer cell is read-only, so names can change only through `ChooseSigners`, which writes
    // the list in its standard comma-joined form.
    EQZR->setReadOnly(true);
    QAction* choose = EQZR->addAction(GlyphIcon(QStringLiteral("…"), QColor(0x3a, 0x6e, 0xa5), 32),
                                      QLineEdit::TrailingPosition);
    choose->setObjectName(QStringLiteral("ChooseSigners"));
    choose->setToolTip(QStringLiteral("选择签字人"));
    connect(choose, &QAction::triggered, this, [this] { ChooseSigners(); });
    EHJLX->hide();
    EQZR->hide();
    // The filter passes Enter from either overlay on to the grid (see `eventFilter`).
    EHJLX->installEventFilter(this);
    EQZR->installEventFilter(this);
    // Picking with the mouse writes both the kind text and its value into the current row at once.
    connect(EHJLX, &QComboBox::activated, this, [this] {
        SG1->setCells(kKind, SG1->Row(), EHJLX->currentText());
        SG1->setCells(kKindValue, SG1->Row(), EHJLX->value());
    });
    connect(SG1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { PlaceOverlay(); });
    // Any change to a cell renumbers the rows. `Renumber` changes cells itself, and its
    // `renumbering_` guard stops this from looping.
    connect(SG1->model(), &QAbstractItemModel::dataChanged, this, [this] { Renumber(); });
    // Enter in the name column gives a blank kind the default "任意人签字"; Enter on a blank signer
    // cell opens the chooser. Enter moves right up to the signer column and then to the next row's
    // name, adding a grid row first when needed. For example, with 10 rows, Enter on row 9's
    // signers sets 11 rows and moves to row 10.
    SG1->Onchar13click = [this](TQkStringGrid*, int& col, int& row) {
        if (col == kName && SG1->Cells(kKind, row).isEmpty()) {
            SG1->setCells(kKind, row, kAnySigner);
            SG1->setCells(kKindValue, row, QStringLiteral("1"));
        }
        if (col == kSigners && SG1->Cells(kSigners, row).isEmpty()) ChooseSigners();
        if (col < kSigners) {
            ++col;
            return;
        }
        col = kName;
        if (row + 1 >= SG1->RowCount()) SG1->setRowCount(SG1->RowCount() + 1);
        ++row;
    };
    Renumber();
    ShowPage(0);
}

void TFrJCLCXD::ShowPage(int page) {
    RPCon->setCurrentIndex(page);
    RBUP->setVisible(page == 1);
    RBNext->setVisible(page == 0);
    RBAdd->setEnabled(page == 1);
    if (page == 1) {
        SG1->setFocus();
        // Starts on the first step row's name, since row 0 is the title.
        SG1->MoveTo(kName, 1);
    } else {
        EMC->setFocus();
    }
}

void TFrJCLCXD::RBClick(int tag) {
    if (tag == 1) {
        ShowPage(0);
    } else if (tag == 2) {
        // Only the name's required check guards the page change; `CheckData` checks the rest on
        // saving.
        const QString problem = RequiredProblem(EMC);
        if (!problem.isEmpty()) {
            ShowInfo(this, problem);
            return;
        }
        ShowPage(1);
    } else if (tag == 3) {
        SbSaveClick();
    }
}

void TFrJCLCXD::Renumber() {
    if (renumbering_) return;
    renumbering_ = true;
    // Every row below the title gets its row number, blank rows included. Only cells that differ
    // are rewritten, which keeps the `dataChanged` signals down.
    for (int r = 1; r < SG1->RowCount(); ++r)
        if (SG1->Cells(kNumber, r) != QString::number(r))
            SG1->setCells(kNumber, r, QString::number(r));
    renumbering_ = false;
}

void TFrJCLCXD::PlaceOverlay() {
    const int col = SG1->Col();
    const int row = SG1->Row();
    // Model rows are the grid's data rows: grid row 1 is model row 0.
    const QRect cell = SG1->visualRect(SG1->model()->index(row - 1, col));
    // Each overlay is shown only while its own column is current on a step row; both are hidden on
    // the title row and on other columns.
    EHJLX->setVisible(col == kKind && row >= 1);
    EQZR->setVisible(col == kSigners && row >= 1);
    if (col == kKind && row >= 1) {
        EHJLX->setGeometry(cell);
        // A row with no kind value yet shows "1" (any signer).
        EHJLX->setValue(SG1->Cells(kKindValue, row).isEmpty() ? QStringLiteral("1")
                                                              : SG1->Cells(kKindValue, row));
    } else if (col == kSigners && row >= 1) {
        EQZR->setGeometry(cell);
        EQZR->setText(SG1->Cells(kSigners, row));
    }
}

bool TFrJCLCXD::eventFilter(QObject* watched, QEvent* event) {
    // Enter in an overlay is Enter in its cell.
    if ((watched == EHJLX || watched == EQZR) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == EHJLX) {
                SG1->setCells(kKind, SG1->Row(), EHJLX->currentText());
                SG1->setCells(kKindValue, SG1->Row(), EHJLX->value());
            }
            SG1->setFocus();
            // Re-enters the grid's own Enter handling, so `Onchar13click` moves the cursor as if
            // the grid had the key.
            SG1->HandleKey(Qt::Key_Return);
            return true;
        }
    }
    return TEditDialog::eventFilter(watched, event);
}

void TFrJCLCXD::ChooseSigners() {
    const int row = SG1->Row();
    // Row 0 is the title row and has no step.
    if (row < 1) return;
    TFrJCHJQZR chooser(this);
    chooser.LoadStaff();
    // The chooser opens with the cell's current names already ticked.
    chooser.SetChosen(SignerNames(SG1->Cells(kSigners, row)));
    // When the chooser is cancelled, the cell keeps its earlier signers.
    if (chooser.exec() != mrOk) return;
    SG1->setCells(kSigners, row, chooser.Chosen().join(QLatin1Char(',')));
    // Picking signers for a row with no kind also gives it the default kind.
    if (SG1->Cells(kKind, row).isEmpty()) {
        SG1->setCells(kKind, row, kAnySigner);
        SG1->setCells(kKindValue, row, QStringLiteral("1"));
    }
    EQZR->setText(SG1->Cells(kSigners, row));
}

std::vector<TFrJCLCXD::Step> TFrJCLCXD::Steps() const {
    std::vector<Step> steps;
    for (int r = 1; r < SG1->RowCount(); ++r) {
        const QString name = SG1->Cells(kName, r).trimmed();
        const QStringList signers = SignerNames(SG1->Cells(kSigners, r));
        // A row with neither a name nor signers is skipped; a row with only one of them is kept so
        // that `CheckData` can report it.
        if (name.isEmpty() && signers.isEmpty()) continue;
        const QString value = SG1->Cells(kKindValue, r).trimmed();
        const int kind =
            value == QStringLiteral("2") || SG1->Cells(kKind, r) == kAllSigners ? 2 : 1;
        steps.push_back({name, kind, signers});
    }
    return steps;
}

QString TFrJCLCXD::CheckData() {
    if (const QString problem = TEditDialog::CheckData(); !problem.isEmpty()) {
        // A failed base check goes back to the name page, where the offending field is.
        ShowPage(0);
        return problem;
    }
    // The record holds 20 bytes of the name: a longer one would be stored cut.
    if (GbkBytes(EMC->text().trimmed()) > 20) {
        ShowPage(0);
        EMC->setFocus();
        return QStringLiteral("流程名称太长,最多10个汉字或20个字母!");
    }
    int number = 0;
    // `number` counts only the collected steps, so with a blank row in between, the step named in
    // a message can differ from the grid's number.
    for (const Step& step : Steps()) {
        ++number;
        QString problem;
        if (step.name.isEmpty())
            problem = QStringLiteral("第%1步的步骤名称不能为空!");
        else if (GbkBytes(step.name) > 20)
            problem = QStringLiteral("第%1步的步骤名称太长,最多10个汉字!");
        else if (step.signers.isEmpty())
            problem = QStringLiteral("第%1步的签字人不能为空!");
        else if (GbkBytes(step.signers.join(QLatin1Char(','))) > 219)
            problem = QStringLiteral("第%1步的签字人太多!");
        if (!problem.isEmpty()) {
            ShowPage(1);
            return problem.arg(number);
        }
    }
    return {};
}

int TFrJCLCXD::SendRecord(const Record& record, QString& code, QString& msg) {
    Record head = record;
    // `OP` carries the dialog's edit mode for the server.
    head.setInt("OP", EditMode);
    std::vector<Record> rows;
    // Steps go in grid order, one step record each, holding the name, the kind as 1 or 2 and the
    // comma-joined signers.
    for (const Step& step : Steps()) {
        Record line(TLCXDQZRec);
        SetField(line, u"HJMC", step.name);
        line.setInt("HJLX", step.kind);
        SetField(line, u"HJQZ", step.signers.join(QLatin1Char(',')));
        rows.push_back(std::move(line));
    }
    fleet::Variant data;
    RecordToVariant(head, data);
    fleet::Variant ms = RecordsToVariant(rows);
    const int status = SetDataVar(op::ApprovalFlow, data, ms);
    // A -1 status with a recorded call error returns that error as the message.
    if (status == -1 && !LastCallError().isEmpty()) {
        msg = LastCallError();
        return -1;
    }
    // Both variants are read back after the call: the code from `data`, falling back to the hidden
    // code when editing, and the message from `ms`.
    code = data.isText() ? QString::fromStdString(data.text()).trimmed() : QString();
    if (code.isEmpty()) code = EID->text();
    msg = ms.isText() ? QString::fromStdString(ms.text()) : QString();
    return status;
}

// Whether a flow row or one of its step rows is chosen, the whole flow is loaded by the flow's
// code; the base filling is not used.
void TFrJCLCXD::FillFromRow(const ClientDataset& data, int row) {
    if (row < 0 || row >= data.rowCount()) return;
    const QString parent = data.text(row, u"Prid").trimmed();
    LoadFlow(parent == QStringLiteral("-1") || parent.isEmpty() ? data.text(row, u"编号").trimmed()
                                                                : parent);
}

// The flow's name, code and remark come from row 0, and each row with a non-null "HJ" becomes a
// step row. A failed query returns false through `Guarded`, and an empty result tells the user and
// returns false.
bool TFrJCLCXD::LoadFlow(const QString& code) {
    ClientDataset flow;
    if (!Guarded(this, [&] {
            if (!DM) throw std::runtime_error("no data module");
            DM->QueryData(QStringLiteral("prTLCXDid_Sel ") + QuotedArg(code), flow);
        }))
        return false;
    if (!flow.isActive() || flow.isEmpty()) {
        ShowInfo(this, QStringLiteral("该流程不存在,请刷新后重试!"));
        return false;
    }
    EID->setText(flow.text(0, u"LCID").trimmed());
    EMC->setText(flow.text(0, u"LCMC").trimmed());
    ERemark->setText(flow.text(0, u"Remark").trimmed());
    SG1->ClearRows();
    int row = 0;
    for (int r = 0; r < flow.rowCount(); ++r) {
        if (flow.isNull(r, u"HJ")) continue; // a flow without steps
        // The grid grows one row at a time when a flow has more steps than it has rows.
        if (++row >= SG1->RowCount()) SG1->setRowCount(row + 1);
        const int kind = static_cast<int>(flow.intValue(r, u"HJLX"));
        SG1->setCells(kName, row, flow.text(r, u"HJMC").trimmed());
        SG1->setCells(kKind, row, kind == 2 ? kAllSigners : kAnySigner);
        SG1->setCells(kKindValue, row, QString::number(kind == 2 ? 2 : 1));
        // Signers are split and rejoined with commas, so any separator stored reads back in one
        // form.
        SG1->setCells(kSigners, row, SignerNames(flow.text(r, u"HJQZ")).join(QLatin1Char(',')));
    }
    Renumber();
    // Loading a flow does not count as a change by the user.
    ResetModified();
    return true;
}

// ---- the flow tree ---------------------------------------------------------------------------

ListScreenConfig TFrJCHJ::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrJCHJ");
    c.caption = QStringLiteral("流程设计");
    c.authCode = QStringLiteral("0503");
    c.selectProc = QStringLiteral("prTLCXD_Sel");
    c.args = ListArgs::Keyword;
    c.columns = {
        {QStringLiteral("流程名称"), {}, 240},
        {QStringLiteral("签字类型"), {}, 124},
        {QStringLiteral("签字人"), {}, 378},
        {QStringLiteral("备注"), {}, 142},
    };
    c.tableName = QStringLiteral("TLCXD");
    c.dialog = [](QWidget* parent) -> TEditDialog* { return new TFrJCLCXD(parent); };
    c.remove.kind = ListDelete::Record;
    // Deletion is handled by `SbdeleteClick`, which asks its own question using the flow's name.
    c.remove.opCode = op::ApprovalFlow;
    c.helpKeyword = QStringLiteral("流程设计");
    return c;
}

TFrJCHJ::TFrJCHJ(QWidget* parent) : TListScreen(Config(), parent) {
    // No keyword box and no print: the tree is the whole screen.
    EQuery->hide();
    for (QLabel* label : findChildren<QLabel*>())
        if (label->text() == QStringLiteral("关键字:")) label->hide();
    RemoveToolButton(SbQuery);
    RemoveToolButton(SbPrint);
    // Rows nest by "Prid" under the row whose "编号" matches, so steps appear under their flow.
    Etree = ShowListAsTree(*this, QStringLiteral("编号"), QStringLiteral("Prid"));
    setFocusProxy(Etree);
}

QString TFrJCHJ::CurrentFlow() const {
    const int row = cxGrid1->currentSourceRow();
    const ClientDataset& data = cxGrid1->dataset();
    if (!data.isActive() || row < 0) return {};
    const QString parent = data.text(row, u"Prid").trimmed();
    // A row with Prid "-1" or empty is itself a flow; any other row is a step, whose Prid is its
    // flow's code.
    return parent == QStringLiteral("-1") || parent.isEmpty() ? data.text(row, u"编号").trimmed()
                                                              : parent;
}

void TFrJCHJ::SbdeleteClick() {
    if (!Permitted(this, QStringLiteral("050303"))) return;
    const QString flow = CurrentFlow();
    if (flow.isEmpty()) {
        ShowInfo(this, QStringLiteral("无数据可删除!"));
        return;
    }
    const int row = ADOQuery1().locate(u"编号", flow);
    // The name comes from the flow's own row; if that row is not found, the code is shown instead.
    const QString name = row < 0 ? flow : ADOQuery1().text(row, u"流程名称").trimmed();
    if (!AskDelete(this, QStringLiteral("您确定要删除流程:\"%1\"吗?").arg(name))) return;
    Record head(TLCXDRec);
    // OP 3 with only the flow code and an empty step list asks for the whole flow to be deleted.
    head.setInt("OP", 3);
    SetField(head, u"LCID", flow);
    fleet::Variant data;
    RecordToVariant(head, data);
    fleet::Variant ms = RecordsToVariant(std::vector<Record>{});
    const int status = SetDataVar(op::ApprovalFlow, data, ms);
    // A call error takes precedence; otherwise the server's message from `ms` is shown, whether or
    // not the delete succeeded.
    const QString msg = status == -1 && !LastCallError().isEmpty()
                            ? LastCallError()
                            : QString::fromStdString(ms.isText() ? ms.text() : std::string());
    ShowInfo(this, msg);
    // The list is queried again only when the status is not -1.
    if (status != -1) RefreshList({}, {});
}

} // namespace fleet::client
