#pragma once
// The import dialog "数据导入": one sheet of a workbook (.xls, .xlsx or .csv) written as
// vehicles, drivers, staff or insurance policies. It reads the sheet here, shows a preview
// (the first rows, the recognised and unrecognised headers, and the rows the server's trial
// run skips or refuses), and after the user's yes sends the sheet to the server, which
// writes it in one transaction: all of it, or nothing.

#include "ImportPlan.h"

#include <QDialog>

QT_BEGIN_NAMESPACE
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;
QT_END_NAMESPACE

namespace fleet::client {

class TFrmInData : public QDialog {
    Q_OBJECT
public:
    explicit TFrmInData(QWidget* parent = nullptr);

    QLineEdit* Efilename = nullptr;
    QPushButton* btFile = nullptr; // the button of the path: opens the file dialog
    QComboBox* sheet = nullptr;    // the workbook's sheets, editable
    QComboBox* EType = nullptr;    // 1 车辆档案 … 4 保险资料
    QPushButton* sbOk = nullptr;   // 导入文件
    QPushButton* btClose = nullptr;
    QLabel* lbHeaders = nullptr;   // recognised and unrecognised headers
    QTableView* Preview = nullptr; // the first rows of the sheet
    QPlainTextEdit* RM = nullptr;
    QProgressBar* PG = nullptr;

    /// The kind chosen (1 to 4).
    import::ImportKind Kind() const;
    /// Fills the sheet list from the workbook named in the path (quietly: a path that does
    /// not name a readable workbook leaves the list as it is).
    void LoadSheets();
    void KindChange();
    void ImportClick();

    /// Rows the preview shows.
    static constexpr int kPreviewRows = 20;

private:
    void ShowPreview(const import::SheetTable& table, const import::ImportPlan& plan);
    /// Sends the sheet (operation 120); answers the status and fills `lines` and `message`.
    int SendSheet(const import::SheetTable& table, bool dryRun, QStringList& lines,
                  QString& message);
    void Log(const QString& line);

    QStandardItemModel* previewModel_ = nullptr;
    bool running_ = false;
};

} // namespace fleet::client
