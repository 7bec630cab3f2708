/*
 * Imports one sheet of a workbook into the database of the given connection on a worker thread.
 * The kind combo lists import::ImportKinds with each kind's number as item data, and choosing a
 * file fills the sheet combo from import::WorkbookSheets. start() captures copies of the settings
 * and a QPointer to the dialog, and the thread opens its own database. Progress and the final
 * outcome are posted back with QMetaObject::invokeMethod, and each posted call checks the pointer
 * before touching the dialog.
 */
#include "TFrmInData.h"

#include "ImportKinds.h"
#include "ServerHelp.h"
#include "SheetImport.h"
#include "WindowText.h"
#include "Workbook.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace fleet::window {

TFrmInData::TFrmInData(const db::ConnectionSettings& connection, QWidget* parent)
    : QDialog(parent), connection_(connection) {
    setObjectName(QStringLiteral("TFrmInData"));
    setWindowTitle(T("数据导入"));
    BindHelpKey(this, T("服务器数据导入"));
    kind_ = new QComboBox;
    for (const import::KindInfo& k : import::ImportKinds())
        kind_->addItem(QString::fromUtf16(k.name), static_cast<int>(k.kind));
    connect(kind_, &QComboBox::currentIndexChanged, this, &TFrmInData::showHelp);
    file_ = new QLineEdit;
    file_->setReadOnly(true);
    auto* browse = new QPushButton(T("..."));
    browse->setFixedWidth(32);
    connect(browse, &QPushButton::clicked, this, &TFrmInData::chooseFile);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file_, 1);
    fileRow->addWidget(browse);
    sheet_ = new QComboBox;
    help_ = new QLabel;
    help_->setWordWrap(true);
    help_->setStyleSheet(QStringLiteral("color: #1f5fbf"));
    memo_ = new QPlainTextEdit;
    memo_->setReadOnly(true);
    progress_ = new QProgressBar;
    // A range of 0 to 1 at value 0 shows an empty bar until the first progress report.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    start_ = new QPushButton(T("导入"));
    auto* quit = new QPushButton(T("退出"));
    connect(start_, &QPushButton::clicked, this, &TFrmInData::start);
    connect(quit, &QPushButton::clicked, this, &TFrmInData::reject);
    auto* form = new QFormLayout;
    form->addRow(T("导入类型:"), kind_);
    form->addRow(T("Excel 文件:"), fileRow);
    form->addRow(T("工作表:"), sheet_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progress_, 1);
    buttons->addWidget(start_);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(help_);
    layout->addWidget(memo_, 1);
    layout->addLayout(buttons);
    showHelp();
    resize(560, 420);
}

TFrmInData::~TFrmInData() {
    // Waits for a running import before the dialog's members are destroyed.
    if (worker_) worker_->wait();
}

void TFrmInData::showHelp() {
    const auto kind = import::KindFromNumber(kind_->currentData().toInt());
    // A number that maps to no kind clears the help text.
    help_->setText(kind ? import::HelpLines(*kind).join(QLatin1Char('\n')) : QString());
}

void TFrmInData::chooseFile() {
    const QString path =
        QFileDialog::getOpenFileName(this, T("数据导入"), QFileInfo(file_->text()).absolutePath(),
                                     T("Excel 文件 (*.xls *.xlsx *.csv);;所有文件 (*)"));
    if (!path.isEmpty()) setFile(path);
}

void TFrmInData::setFile(const QString& path) {
    file_->setText(path);
    // The old sheet list is cleared first, so an unreadable file leaves the combo empty while its
    // path stays shown.
    sheet_->clear();
    try {
        sheet_->addItems(import::WorkbookSheets(path));
    } catch (const std::exception& e) {
        QMessageBox::information(this, T("提示"),
                                 T("打开Excel文件失败!\n%1").arg(QString::fromUtf8(e.what())));
    }
}

QString TFrmInData::memo() const {
    return memo_->toPlainText();
}

void TFrmInData::start() {
    if (isRunning()) return;
    const auto kind = import::KindFromNumber(kind_->currentData().toInt());
    const QString file = file_->text();
    if (!kind || file.isEmpty() || !QFileInfo(file).isFile()) {
        QMessageBox::information(this, T("提示"), T("请选择要导入的Excel文件!"));
        return;
    }
    const QString sheet = sheet_->currentText();
    memo_->clear();
    start_->setEnabled(false);
    QPointer<TFrmInData> self(this);
    // Everything the thread needs is captured by value, so it reads no widgets or members; self is
    // the only link back to the dialog.
    worker_ = QThread::create([self, connection = connection_, kind = *kind, file, sheet] {
        import::ImportOutcome outcome;
        try {
            // The thread opens its own connection from the copied settings.
            const auto db = db::Database::open(connection);
            outcome = import::RunImport(*db, kind, file, sheet, [self](int done, int total) {
                // Posts each report to the dialog's thread; the QPointer check skips the report
                // once the dialog is gone.
                QMetaObject::invokeMethod(self, [self, done, total] {
                    if (self) self->progress(done, total);
                });
            });
        } catch (const std::exception& e) {
            // An exception becomes a failed outcome, with the error text in the log and a fixed
            // message; succeeded is not set here.
            outcome.log << QString::fromUtf8(e.what());
            outcome.message = T("数据传送失败!");
        }
        // The final outcome is posted the same way and is the lambda's last step, so importEnded
        // runs after all progress reports.
        QMetaObject::invokeMethod(self, [self, outcome] {
            if (self) self->importEnded(outcome.succeeded, outcome.log, outcome.message);
        });
    });
    worker_->start();
}

void TFrmInData::progress(int done, int total) {
    // The maximum is at least 1. Example: done 3 of total 10 shows 30%, while total 0 gives a
    // range of 0 to 1.
    progress_->setRange(0, std::max(total, 1));
    progress_->setValue(done);
}

void TFrmInData::importEnded(bool succeeded, const QStringList& log, const QString& message) {
    // wait() lets the thread finish its last statement before deleteLater and before worker_ is
    // cleared.
    worker_->wait();
    worker_->deleteLater();
    worker_ = nullptr;
    start_->setEnabled(true);
    memo_->setPlainText(log.join(QLatin1Char('\n')));
    // With no message, only the log is shown and no box appears.
    if (message.isEmpty()) return;
    if (succeeded)
        QMessageBox::information(this, T("提示"), message);
    else
        QMessageBox::warning(this, T("提示"), message);
}

void TFrmInData::reject() {
    // Covers the 退出 button and Esc, which both go through reject().
    if (isRunning()) {
        QMessageBox::information(this, T("提示"), T("正在导入数据,请等待导入结束。"));
        return;
    }
    QDialog::reject();
}

} // namespace fleet::window
