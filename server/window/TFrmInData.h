#pragma once
// The import tool of the server window `TFrmInData` ("数据导入"): one sheet of a workbook
// (vehicles, drivers, staff or insurance) written into the server's database on a
// connection of its own, in one transaction, with the memo of every row. The import runs
// on a thread of its own; the listeners go on serving meanwhile.

#include "Database.h"

#include <QDialog>
#include <QThread>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace fleet::window {

class TFrmInData : public QDialog {
    Q_OBJECT
public:
    TFrmInData(const db::ConnectionSettings& connection, QWidget* parent = nullptr);
    ~TFrmInData() override;

    void setFile(const QString& path);
    bool isRunning() const { return worker_ != nullptr; }
    /// "导入": imports the chosen sheet.
    void start();
    QString memo() const;

protected:
    void reject() override;

private:
    void chooseFile();
    void showHelp();
    void progress(int done, int total);
    void importEnded(bool succeeded, const QStringList& log, const QString& message);

    db::ConnectionSettings connection_;
    QComboBox* kind_;
    QLineEdit* file_;
    QComboBox* sheet_;
    QLabel* help_;
    QPlainTextEdit* memo_;
    QProgressBar* progress_;
    QPushButton* start_;
    QThread* worker_ = nullptr;
};

} // namespace fleet::window
