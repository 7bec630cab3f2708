#pragma once
// The list screen of the client: a page of the main window with a keyword box, the data
// grid `cxGrid1` and a toolbar of query, refresh, add, edit, delete, step, print, help and
// close, all reachable by function keys. One class serves every list screen; a screen
// states what differs in a `ListScreenConfig`.

#include "QkGrid.h"
#include "ScreenRegistry.h"
#include "UnSetData.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <utility>

QT_BEGIN_NAMESPACE
class QLineEdit;
class QMenu;
class QToolBar;
class QFrame;
class QToolButton;
QT_END_NAMESPACE

namespace fleet::client {

class TDateEdit;
class TEditDialog;
class TListScreen;

/// The arguments of a screen's selection procedure, each between single quotes.
enum class ListArgs {
    Keyword,           // 'keyword'
    KeywordUser,       // 'keyword','user id'
    KeywordUserPeriod, // 'keyword','user id','YYYY-MM-DD','YYYY-MM-DD' (`EBedt`, `EEndt`)
};

/// How a screen deletes its current row.
struct ListDelete {
    enum Kind {
        None,   // no delete button
        Record, // the operation's record with the operation field 3, sent with the operation
        Generic // "prTDeleteID :Op,:Code" with a table number, through `ExecListStatement`
    };
    Kind kind = None;
    /// The question, with "{alias}" standing for the trimmed value of that result column,
    /// e.g. "您确定要删除单位名称:\"{单位名称}\"吗?".
    QString question;
    // Record form: the operation; its record comes from the operation catalogue.
    int opCode = 0;
    /// Record field and the result column that fills it (the identifier and the name).
    QList<QPair<QString, QString>> fields;
    // Generic form: the table number of "prTDeleteID".
    int table = 0;
};

/// A further toolbar action of a screen (view, attachments, recharge ...).
struct ListAction {
    QString objectName = {}; // e.g. "SbView"
    QString caption = {};    // e.g. "查看[F9]"
    QString authCode = {};   // six digits, checked before running; empty: no check
    std::function<void(TListScreen&)> run = {};
    int key = 0;              // a function key (Qt::Key_F9 ...) that clicks it; 0: none
    QString glyph = {};       // one character for the button's badge
    QString menuCaption = {}; // its entry in the grid's context menu; empty: none
};

/// Authority codes of the standard actions of a screen whose codes are not its four digits
/// followed by "01" add, "02" edit, "03" delete, "04" print; an empty entry keeps that code.
struct ListAuthCodes {
    QString add = {};
    QString edit = {};
    QString remove = {};
    QString print = {};
};

/// What a list screen is.
struct ListScreenConfig {
    QString formName;   // component name, e.g. "FrJCDW" ("Gridini/FrJCDW.ini")
    QString caption;    // window caption and page tab, e.g. "往来单位"
    QString authCode;   // four digits; actions append "01" add, "02" edit, "03" delete, "04" print
    QString selectProc; // e.g. "prTDW_Sel"
    /// The standard actions' own authority codes, where they are not `authCode` + suffix.
    ListAuthCodes actionAuth;
    ListArgs args = ListArgs::Keyword;
    QString keywordHint;   // hint of `EQuery`, e.g. "查询关键字：'单位名称','助记码'"
    QString periodCaption; // label of the date boxes, e.g. "保养日期"
    QList<GridColumn> columns;
    QString locateColumn = QStringLiteral("编号");
    QString tableName; // `NewTableId` table of the add mode, e.g. "TDW"
    /// Creates the screen's edit dialog; none: no add and edit buttons.
    std::function<TEditDialog*(QWidget* parent)> dialog;
    ListDelete remove;
    QList<ListAction> actions;
    /// The action (its object name) a double-click on a row runs; empty: edit.
    QString doubleClickAction;
    QString helpKeyword; // the grid's print template; empty: the caption
    QString hint;        // the grid's export stem; empty: the caption
};

/// The list screen. A subclass (or a plain instance) passes its config to the constructor;
/// the main window creates it through the screen registry (`ListScreenFactory`).
class TListScreen : public QWidget {
    Q_OBJECT
public:
    explicit TListScreen(ListScreenConfig config, QWidget* parent = nullptr);
    ~TListScreen() override;

    const ListScreenConfig& Config() const { return config_; }

    // ---- components ----
    QLineEdit* EQuery = nullptr;
    TDateEdit* EBedt = nullptr; // period screens only
    TDateEdit* EEndt = nullptr;
    QToolButton* SbQuery = nullptr;
    QToolButton* Sbrefresh = nullptr;
    QToolButton* SbAdd = nullptr; // null when the screen has no dialog
    QToolButton* SbEdit = nullptr;
    QToolButton* Sbdelete = nullptr; // null without a delete form
    QToolButton* SbPrior = nullptr;  // tag 1
    QToolButton* SbNext = nullptr;   // tag 2
    QToolButton* SbPrint = nullptr;
    QToolButton* SbHelp = nullptr;
    QToolButton* SbClose = nullptr;
    TQkGrid* cxGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

    /// `ADOQuery1`: the rows of the last query.
    ClientDataset& ADOQuery1() { return cxGrid1->dataset(); }
    /// The button of an extra action; nullptr when the screen has none of that name.
    QToolButton* ActionButton(const QString& objectName) const;

    /// Runs the selection with the keyword, loads `ADOQuery1` and positions on the row whose
    /// locate column starts with `id`, else on the first row. Errors are shown; false then.
    bool RefreshList(const QString& keyword, const QString& id);
    /// The select text `RefreshList` runs for a keyword: the selection procedure and its
    /// arguments (`SelectArguments`), each between single quotes.
    QString SelectText(const QString& keyword) const;
    /// The arguments of the selection procedure, unquoted, by the config's `args`; a screen
    /// whose procedure takes others (an owner record, a kind) overrides it.
    virtual QStringList SelectArguments(const QString& keyword) const;

    // ---- handlers ----
    void SbQueryClick();
    void SbrefreshClick();
    virtual void SbAddClick();
    virtual void SbEditClick();
    virtual void SbdeleteClick();
    /// `SbPrior` (tag 1) and `SbNext` (tag 2): previous / next row, wrapping around.
    void SbPriorClick(int tag);
    virtual void SbPrintClick();
    void SbHelpClick();
    void SbCloseClick();
    /// The button a function key clicks; nullptr for a key the screen does not bind.
    QToolButton* KeyTarget(int key) const;

protected:
    /// Stores the grid layout (`FormCloseQuery`); a screen destroyed without being closed
    /// stores it on destruction.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    /// The edit dialog for add (mode 1, `IniFrm`, provisional identifier) or edit (mode 2,
    /// `IniFrm`, filled from the current row); shown modally, the list reloaded and
    /// positioned on `EID` after mrOk.
    void RunDialog(int mode);

private:
    QToolButton* MakeButton(QWidget* parent, const QString& name, const QString& caption,
                            const QString& glyph);
    void BuildToolbar(QWidget* panel);
    /// The authority code of a standard action: the screen's own (`actionAuth`) or the four
    /// digits followed by `suffix`.
    QString StandardAuth(const QString& own, const char* suffix) const;
    QString Question(int row) const;
    void DeleteRecordForm(int row);
    void DeleteGenericForm(int row);

    ListScreenConfig config_;
    QList<QToolButton*> actionButtons_;
    bool layoutSaved_ = false;
};

/// The shaded panel above a screen's list that holds its search boxes and buttons.
QFrame* ToolbarPanel(QWidget* parent);

/// A screen's function keys (with SysCGKey): a key `target` maps to a button is kept from the
/// frame's shortcuts and clicks that button when it is released. For an event filter or
/// `event()`; answers whether the event was taken.
bool ScreenFunctionKey(QEvent* event, const std::function<QToolButton*(int key)>& target);

/// Grid columns of (alias, width) whose figures do not add up: no sums in the footer.
QList<GridColumn>
ColumnsWithoutSums(std::initializer_list<std::pair<const char16_t*, int>> columns);

/// The button a screen's table of function keys gives `key`; null for none.
QToolButton* FunctionKeyButton(int key, std::initializer_list<std::pair<int, QToolButton*>> keys);

/// A toolbar button of the screens: caption beside a glyph, no focus, raised on hover.
QToolButton* ToolbarButton(QWidget* parent, const QString& name, const QString& caption,
                           const QString& glyph);

/// The registry entry of a list screen class: a page whose `refreshList` hook is
/// `RefreshList`.
template <typename Screen> ScreenFactory ListScreenFactory() {
    ScreenFactory factory;
    factory.kind = ScreenKind::Page;
    factory.create = [](QWidget* parent) -> QWidget* { return new Screen(parent); };
    factory.refreshList = [](QWidget* screen, const QString& keyword, const QString& id) {
        if (auto* list = qobject_cast<TListScreen*>(screen)) list->RefreshList(keyword, id);
    };
    return factory;
}

} // namespace fleet::client
