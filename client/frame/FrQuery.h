#pragma once
// The lookup picker `TFrQuery`: a modal list of one master table's rows from which the user
// chooses one for a lookup field, narrowing it by a keyword, and where a missing entry can be
// added on the spot through the add dialog registered for the picker's `TableTag`.

#include "ClientDataset.h"

#include <QDialog>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
QT_END_NAMESPACE

namespace fleet::client {

/// Modal picker. The caller sets the public settings, loads (`SbQueryClick`), shows it and,
/// on mrOk, reads field 0 (the name) and the code (`CodeColumn`) of `ADOQuery1()` at
/// `currentRow()`. Closes with mrOk from `SbOK`, Enter or a double-click in the grid while
/// the dataset is open, and with mrNo from `SbClose`.
class TFrQuery : public QDialog {
    Q_OBJECT
public:
    explicit TFrQuery(QWidget* parent = nullptr);
    ~TFrQuery() override;

    /// Select text: column 0 the name shown back, column 2 the code unless `CodeColumn`
    /// names another.
    QString BaseSql;
    /// Keyword condition; every "####" stands for the keyword.
    QString KeySql;
    /// Appended last (ordering); may be empty.
    QString TailSql;
    /// Which master table the add button creates (see `RegisterPickerAdd`).
    QString TableTag;
    /// Dictionary category caption, used when the add button adds a dictionary entry.
    QString CodeCaption;
    /// Column widths, each followed by "#" ("200#100#0#").
    QString ColWidths;
    /// The result column of the code; empty: column 2.
    QString CodeColumn;

    /// The code of a row: its `CodeColumn` trimmed, else its column 2.
    QString CodeOf(int row) const;

    QLineEdit* EQuery = nullptr;
    QPushButton* SbQuery = nullptr;   // "查询[F3]"
    QPushButton* Sbrefresh = nullptr; // "刷新[F5]"
    QPushButton* sbAdd = nullptr;     // "新增[F6]"
    QPushButton* SbOK = nullptr;      // "选中[F7]"
    QPushButton* SbClose = nullptr;   // "退出[F4]"
    QTableView* dbg = nullptr;

    /// Builds the select (`BuildSelect`), runs it into `ADOQuery1`, applies `ColWidths` and
    /// selects the first row. A failure is shown ("提示") and leaves the dataset closed.
    void LoadData(const QString& keyword, const QString& baseSql, const QString& tailSql,
                  const QString& keySql);
    /// With a keyword: baseSql + " " + keySql (each "####" replaced by the keyword, its
    /// quotes doubled because it is typed text) + tailSql; without one: baseSql + tailSql.
    static QString BuildSelect(const QString& keyword, const QString& baseSql,
                               const QString& tailSql, const QString& keySql);
    /// Gives the grid's columns, in order, the number before each "#" of `widths` (25 when
    /// that text is not a number); a width of 0 hides the column.
    void SetGridWith(QString widths);

    /// The rows of the last query.
    ClientDataset& ADOQuery1() { return data_; }
    /// The dataset row of the grid's current row; -1 when there is none.
    int currentRow() const;
    /// Makes the dataset row `row` the grid's current row.
    void setCurrentRow(int row);
    /// The select text of the last `LoadData`.
    QString LastSql() const { return lastSql_; }

    void SbQueryClick();   // trimmed `EQuery` as keyword
    void SbrefreshClick(); // no keyword
    /// Opens the add dialog registered for `TableTag` after the authority check, then
    /// reloads without keyword whatever the dialog answered.
    void sbAddClick();
    void SbOKClick();
    void SbCloseClick();
    /// The function keys (F3, F5, F6, F7, F4), only while `SysCGKey` is on; true when the
    /// key was one of them.
    bool EQueryKeyUp(int key);
    void dbgDblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    /// The window title: "选择" and the picker's `CodeCaption` ("选择车辆"), "数据选择" without
    /// one.
    void UpdateTitle();
    void UpdateAddButton();

    ClientDataset data_;
    QSortFilterProxyModel* proxy_ = nullptr;
    QString lastSql_;
};

/// The add dialog the picker's add button opens for a `TableTag`, with the authority code
/// it requires. Screen units register theirs at start-up.
struct PickerAddDialog {
    QString authCode;
    std::function<void(QWidget* parent, TFrQuery& picker)> open;
};
/// Registers (or replaces) the add dialog of a table tag.
void RegisterPickerAdd(const QString& tableTag, PickerAddDialog dialog);
/// Removes the registration of a table tag.
void UnregisterPickerAdd(const QString& tableTag);
/// The registration of a table tag; nullptr when none.
const PickerAddDialog* FindPickerAdd(const QString& tableTag);

} // namespace fleet::client
