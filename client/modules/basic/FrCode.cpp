/*
 * Implements the system dictionary: a fixed category list, the entry dialog, and a screen that
 * puts a category tree beside the base grid. The screen rewires query and refresh and overrides
 * add, edit and delete. As a result, every load passes the selected category's code and a keyword
 * to prTCode_Sel, and the first load waits for the first show. The dialog keeps its mode in
 * ECodeHelpKeyword and the category code in ELBHelpKeyword. Prepare or SetCategory sets them, and
 * FillRecord turns them into OPZT and LB. Delete builds its own record carrying only the code with
 * OPZT 3.
 */
#include "FrCode.h"

#include "ClientDataset.h"
#include "OperationCatalogue.h"
#include "RecordField.h"
#include "Session.h"
#include "UnDM.h"
#include "common/ModuleCommon.h"
#include "common/PickerCatalogue.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>

#include <stdexcept>

namespace fleet::client {

const QStringList& DictionaryCategories() {
    // The list order is the tree order. The first entry is selected at construction, so it is the
    // category loaded on first show.
    static const QStringList categories = {
        QStringLiteral("单位"),     QStringLiteral("部门"),     QStringLiteral("籍贯"),
        QStringLiteral("目的地"),   QStringLiteral("出发地点"), QStringLiteral("途经地点"),
        QStringLiteral("用车原因"), QStringLiteral("品牌型号"), QStringLiteral("燃料类型"),
        QStringLiteral("车辆证照"), QStringLiteral("车辆类型"), QStringLiteral("车辆颜色"),
        QStringLiteral("车辆规费"), QStringLiteral("司机规费"), QStringLiteral("驾照类别"),
        QStringLiteral("证件类型"), QStringLiteral("保单类别"), QStringLiteral("商业险种"),
        QStringLiteral("保养项目"), QStringLiteral("违章项目"), QStringLiteral("评定等级"),
        QStringLiteral("故障描述"), QStringLiteral("计量单位"),
    };
    return categories;
}

// ---- dialog ----------------------------------------------------------------------------------

TFrCodeAdd::TFrCodeAdd(QWidget* parent) : TEditDialog(parent) {
    setObjectName(QStringLiteral("FrCodeAdd"));
    setWindowTitle(QStringLiteral("系统字典"));

    SetRecord(op::Dictionary);
    SetFieldWidth(220);
    // ECode aliases the base's EID, so the base's code handling and this dialog touch the same
    // edit.
    ECode = EID;
    AddFieldRow(ECode, {u"编    号:", u"ZDCode", u"ZDCode", {}, {0, 0}});
    ELB = Field<QLineEdit>("ELB", {u"字典类别:", {}, {}, {}, {1, 0}});
    // The category can be set only through SetCategory or Prepare, never typed.
    ELB->setReadOnly(true);
    EZDMC = Field<QLineEdit>(
        "EZDMC", {u"字典名称:", u"ZDMC", u"ZDMC", u"对不起，字典名称不能为空!", {2, 0}});
    EZJM = Field<QLineEdit>("EZJM", {u"助 记 码:", u"ZJM", u"ZJM", {}, {3, 0}});
    SetNameControl(EZDMC, EZJM);
    FormCreate();
}

void TFrCodeAdd::SetCategory(const QString& categoryName) {
    ELB->setText(categoryName);
    // The category code is derived from the caption, so the tree caption and the stored LB stay in
    // step.
    ELBHelpKeyword = DictionaryCategoryCode(categoryName);
}

void TFrCodeAdd::StartAdd(const QString& tableName) {
    // Mode 1 (add) with a fresh code for the table. If SetCategory was not called first, the name
    // and code are empty and CheckData rejects the entry.
    Prepare(1, NewTableId(tableName, false), ELB->text(), ELBHelpKeyword);
}

void TFrCodeAdd::Prepare(int mode, const QString& code, const QString& categoryName,
                         const QString& categoryCode) {
    EditMode = mode;
    // The mode is kept as text and parsed back in FillRecord; for example, 2 becomes "2" and then
    // OPZT 2.
    ECodeHelpKeyword = QString::number(mode);
    ECode->setText(code);
    ELB->setText(categoryName);
    ELBHelpKeyword = categoryCode;
}

QString TFrCodeAdd::CheckData() {
    // The checks run in a fixed order: code, then category name and code, then the required name.
    if (ECode->text().trimmed().isEmpty())
        return QStringLiteral("对不起，编号不能为空，请退出后重试！");
    if (ELB->text().trimmed().isEmpty() || ELBHelpKeyword.trimmed().isEmpty())
        return QStringLiteral("对不起，字典类别不能为空!");
    return RequiredProblem(EZDMC);
}

void TFrCodeAdd::FillRecord(Record& record) {
    TEditDialog::FillRecord(record);
    bool ok = false;
    // A blank or non-numeric keyword gives OPZT 0; "1" or "2" pass through as given.
    const int mode = ECodeHelpKeyword.trimmed().toInt(&ok);
    record.setInt("OPZT", ok ? mode : 0);
    SetField(record, u"LB", ELBHelpKeyword.trimmed());
}

bool TFrCodeAdd::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    // F2 and F4 are handled here only when SysParams.SysCGKey is set; otherwise every key goes to
    // the base filter.
    if ((press || event->type() == QEvent::KeyRelease) && SysParams.SysCGKey) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F2 || key->key() == Qt::Key_F4) {
            // An auto-repeated press is ignored, so holding F2 saves only once. Disabled buttons
            // make the key do nothing.
            if (press && !key->isAutoRepeat()) {
                if (key->key() == Qt::Key_F2 && SbSave->isEnabled())
                    SbSaveClick();
                else if (key->key() == Qt::Key_F4 && SbClose->isEnabled())
                    SbCloseClick();
            }
            // Both the press and the release of F2 and F4 are consumed, so the base filter never
            // sees them while SysCGKey is on.
            return true; // the release must not act a second time
        }
    }
    return TEditDialog::eventFilter(watched, event);
}

// ---- screen ----------------------------------------------------------------------------------

namespace {

/// The dictionary's own boxes: title "确认" with the question icon.
void Confirm(QWidget* parent, const QString& text) {
    ShowMessage(parent, {QMessageBox::Question, QStringLiteral("确认"), text, QMessageBox::Ok});
}

/// Replaces what a toolbar button does.
template <typename Slot> void Rewire(QToolButton* button, QObject* context, Slot slot) {
    // Every clicked connection is dropped, including those the base made, so only the new slot
    // runs afterwards.
    QObject::disconnect(button, &QToolButton::clicked, nullptr, nullptr);
    QObject::connect(button, &QToolButton::clicked, context, slot);
}

} // namespace

ListScreenConfig TFrCode::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrCode");
    c.caption = QStringLiteral("系统字典");
    c.authCode = QStringLiteral("0202");
    c.selectProc = QStringLiteral("prTCode_Sel");
    c.keywordHint = QStringLiteral("查询关键字：'字典名称','助记码'");
    c.columns = {{QStringLiteral("ZDMC"), QStringLiteral("字典名称"), 240},
                 {QStringLiteral("ZJM"), QStringLiteral("助记码"), 140}};
    c.locateColumn = QStringLiteral("ZDCode");
    c.tableName = QStringLiteral("TCode");
    c.dialog = [](QWidget* parent) -> TEditDialog* { return new TFrCodeAdd(parent); };
    c.remove.kind = ListDelete::Record;
    c.remove.question = QStringLiteral("您确定要删除字典:\"{ZDMC}\"吗?");
    c.remove.opCode = op::Dictionary;
    c.remove.fields = {{QStringLiteral("ZDCode"), QStringLiteral("ZDCode")}};
    return c;
}

TFrCode::TFrCode(QWidget* parent) : TListScreen(Config(), parent) {
    tvCode = new QTreeWidget(this);
    tvCode->setObjectName(QStringLiteral("tvCode"));
    tvCode->setHeaderLabel(QStringLiteral("字典类别"));
    tvCode->setRootIsDecorated(false);
    tvCode->setMinimumWidth(150);
    for (const QString& name : DictionaryCategories())
        new QTreeWidgetItem(tvCode, {name});
    // The first selection happens before the change signal is connected below, so it triggers no
    // load.
    tvCode->setCurrentItem(tvCode->topLevelItem(0));

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("CodeSplitter"));
    splitter->setChildrenCollapsible(false);
    // replaceWidget hands back the layout item that held the grid. Deleting that item frees only
    // the item, and the grid is then moved into the splitter. With no layout, the splitter is left
    // unplaced.
    if (QLayout* layout = this->layout()) delete layout->replaceWidget(cxGrid1, splitter);
    splitter->addWidget(tvCode);
    splitter->addWidget(cxGrid1);
    splitter->setStretchFactor(1, 1);
    // Index 1, the grid, takes any extra width; the initial split is 170 and 600 pixels.
    splitter->setSizes({170, 600});

    // The dictionary has no print; query and refresh load the selected category.
    RemoveToolButton(SbPrint);
    // Query and refresh run the same load: the selected category, the trimmed keyword and no row
    // to locate.
    Rewire(SbQuery, this, [this] { LoadData(CategoryCode(), {}, EQuery->text().trimmed()); });
    Rewire(Sbrefresh, this, [this] { LoadData(CategoryCode(), {}, EQuery->text().trimmed()); });
    connect(tvCode, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Changing the category drops the keyword. Before the first show, shown_ is false and the
        // load is left to showEvent; a null item (no selection) loads nothing.
        if (item && shown_) LoadData(CategoryCode(), {}, {});
    });
    tvCode->installEventFilter(this); // the function keys
}

QString TFrCode::CategoryName() const {
    const QTreeWidgetItem* item = tvCode->currentItem();
    return item ? item->text(0) : QString();
}

QString TFrCode::CategoryCode() const {
    const QString name = CategoryName();
    return name.isEmpty() ? QString() : DictionaryCategoryCode(name);
}

bool TFrCode::SelectCategory(const QString& name) {
    // The match is exact on the caption, and the first match is taken.
    const auto found = tvCode->findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    tvCode->setCurrentItem(found.first());
    return true;
}

bool TFrCode::LoadData(const QString& category, const QString& locate, const QString& keyword) {
    ClientDataset& data = ADOQuery1();
    try {
        // A missing data module is handled like a failed query, with the same message and false.
        if (!DM) throw std::runtime_error("no data module");
        DM->QueryData(QStringLiteral("prTCode_Sel ") + QuotedArg(category) + QLatin1Char(',') +
                          QuotedArg(keyword),
                      data);
    } catch (const std::exception&) {
        Confirm(this, QStringLiteral("对不起，打开基础资料失败！"));
        return false;
    }
    // An empty result is still a success; there is simply no row to stand on.
    if (data.isEmpty()) return true;
    int row = -1;
    const QString wanted = locate.trimmed();
    const int column = data.fieldIndex(u"ZDCode");
    // The first row in data order whose ZDCode starts with the wanted text wins. For example,
    // locate "1" over rows "105" and "12" picks row 0.
    if (!wanted.isEmpty() && column >= 0)
        for (int r = 0; r < data.rowCount() && row < 0; ++r)
            if (data.text(r, column).startsWith(wanted)) row = r;
    // When nothing matched, or the grid refuses that source row, the grid falls back to its first
    // row.
    if (row < 0 || !cxGrid1->setCurrentSourceRow(row)) cxGrid1->setCurrentRow(0);
    return true;
}

void TFrCode::showEvent(QShowEvent* event) {
    TListScreen::showEvent(event);
    // Only the first show loads; later shows keep whatever data is already there.
    if (shown_) return;
    shown_ = true;
    tvCode->setFocus();
    LoadData(CategoryCode(), {}, {});
}

void TFrCode::SbAddClick() {
    if (!Permitted(this, QStringLiteral("020201"))) return;
    // With no category selected, Add does nothing and shows no message.
    if (CategoryCode().isEmpty()) return;
    TFrCodeAdd dialog(this);
    dialog.SetCategory(CategoryName());
    dialog.StartAdd(QStringLiteral("TCode"));
    if (dialog.exec() != mrOk) return;
    // The reload uses the dialog's category code and places the grid on the saved code.
    LoadData(dialog.ELBHelpKeyword, dialog.ECode->text(), {});
}

void TFrCode::SbEditClick() {
    if (!Permitted(this, QStringLiteral("020202"))) return;
    const int row = cxGrid1->currentSourceRow();
    if (!ADOQuery1().isActive() || ADOQuery1().isEmpty() || row < 0) {
        Confirm(this, QStringLiteral("对不起，没有可修改的数据！"));
        return;
    }
    TFrCodeAdd dialog(this);
    dialog.FillFromRow(ADOQuery1(), row);
    // Edit mode 2 takes the stored code and the row's own LB, while the caption comes from the
    // tree.
    dialog.Prepare(2, ADOQuery1().text(row, u"ZDCode").trimmed(), CategoryName(),
                   ADOQuery1().text(row, u"LB").trimmed());
    if (dialog.exec() != mrOk) return;
    LoadData(dialog.ELBHelpKeyword, dialog.ECode->text(), {});
}

void TFrCode::SbdeleteClick() {
    if (!Permitted(this, QStringLiteral("020203"))) return;
    const int row = cxGrid1->currentSourceRow();
    if (!ADOQuery1().isActive() || ADOQuery1().isEmpty() || row < 0) {
        ShowInfo(this, QStringLiteral("无数据可删除!"));
        return;
    }
    const QString name = ADOQuery1().text(row, u"ZDMC").trimmed();
    if (!AskDelete(this, QStringLiteral("您确定要删除字典:\"") + name + QStringLiteral("\"吗?")))
        return;
    Guarded(this, [&] {
        // A delete carries only the code.
        Record record(OperationRecord(op::Dictionary));
        record.setInt("OPZT", 3);
        SetField(record, u"ZDCode", ADOQuery1().text(row, u"ZDCode").trimmed());
        fleet::Variant data;
        RecordToVariant(record, data);
        QString msg;
        // Any status other than -1 reloads the current category; the server's message is shown
        // either way.
        const int status = SetDataMsg(op::Dictionary, data, msg);
        ShowInfo(this, msg);
        if (status != -1) LoadData(CategoryCode(), {}, {});
    });
}

ScreenFactory TFrCode::Factory() {
    ScreenFactory factory = ListScreenFactory<TFrCode>();
    // For this screen, a registry refresh treats the id as a prefix to locate within the selected
    // category.
    factory.refreshList = [](QWidget* screen, const QString& keyword, const QString& id) {
        if (auto* code = qobject_cast<TFrCode*>(screen))
            code->LoadData(code->CategoryCode(), id, keyword);
    };
    return factory;
}

} // namespace fleet::client
