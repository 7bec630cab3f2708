/*
 * Lets the user pick a workbook and sheet, reads that sheet locally, shows a preview of its first
 * rows and of the headers the import plan recognises, and sends the sheet to the server twice. The
 * first send is a dry run whose answer lines go to the log. The second send writes the rows and
 * happens only after the user confirms. LoadSheets refreshes the sheet list whenever the path
 * changes, and KindChange resets the progress bar and fills the log with the chosen kind's help
 * lines. The `running_` flag, cleared by a scope guard, keeps a second click from starting another
 * import while one is under way.
 */
#include "FrmInData.h"

#include "OperationCatalogue.h"
#include "UnDM.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <QScopeGuard>

namespace fleet::client {

using namespace fleet::import;

TFrmInData::TFrmInData(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmInData"));
    setWindowTitle(QStringLiteral("数据导入"));

    Efilename = new QLineEdit(this);
    Efilename->setObjectName(QStringLiteral("Efilename"));
    btFile = new QPushButton(QStringLiteral("..."), this);
    btFile->setObjectName(QStringLiteral("btFile"));
    btFile->setAutoDefault(false);
    btFile->setFixedWidth(32);
    sheet = new QComboBox(this);
    sheet->setObjectName(QStringLiteral("sheet"));
    // The list is editable so a sheet name can still be typed when the workbook's sheets could not
    // be listed; it starts as "Sheet1".
    sheet->setEditable(true);
    sheet->setEditText(QStringLiteral("Sheet1"));
    EType = new QComboBox(this);
    EType->setObjectName(QStringLiteral("EType"));
    // Each item carries its kind number as item data, which Kind() reads back.
    for (const KindInfo& kind : ImportKinds())
        EType->addItem(QString::fromUtf16(kind.name), static_cast<int>(kind.kind));
    sbOk = new QPushButton(QStringLiteral("导入文件"), this);
    sbOk->setObjectName(QStringLiteral("sbOk"));
    sbOk->setAutoDefault(false);
    btClose = new QPushButton(QStringLiteral("退出"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setAutoDefault(false);

    lbHeaders = new QLabel(this);
    lbHeaders->setObjectName(QStringLiteral("lbHeaders"));
    lbHeaders->setWordWrap(true);
    lbHeaders->setTextFormat(Qt::PlainText);
    previewModel_ = new QStandardItemModel(this);
    Preview = new QTableView(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setModel(previewModel_);
    Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Preview->verticalHeader()->setDefaultSectionSize(22);
    RM = new QPlainTextEdit(this);
    RM->setObjectName(QStringLiteral("RM"));
    RM->setReadOnly(true);
    RM->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PG = new QProgressBar(this);
    PG->setObjectName(QStringLiteral("PG"));
    PG->setValue(0);

    auto* fields = new QGridLayout;
    auto* path = new QHBoxLayout;
    path->setSpacing(2);
    path->addWidget(Efilename, 1);
    path->addWidget(btFile);
    fields->addWidget(new QLabel(QStringLiteral("Excel 文档:"), this), 0, 0);
    fields->addLayout(path, 0, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Sheet 名称:"), this), 1, 0);
    fields->addWidget(sheet, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("文件类型:"), this), 1, 2);
    fields->addWidget(EType, 1, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("进度"), this));
    buttons->addWidget(PG, 1);
    buttons->addWidget(sbOk);
    buttons->addWidget(btClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(new QLabel(QStringLiteral("预览:"), this));
    layout->addWidget(lbHeaders);
    layout->addWidget(Preview, 3);
    layout->addWidget(RM, 2);
    layout->addLayout(buttons);
    resize(820, 600);

    connect(btFile, &QPushButton::clicked, this, [this] {
        // The dialog opens at the current path text; when the user cancels, the path and the sheet
        // list stay as they were.
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("选择电子表格"), Efilename->text().trimmed(),
            QStringLiteral("Excel(*.xls *.xlsx);;CSV(*.csv);;所有文件(*)"));
        if (file.isEmpty()) return;
        Efilename->setText(file);
        LoadSheets();
    });
    // A path typed by hand reloads the sheet list too, once editing ends.
    connect(Efilename, &QLineEdit::editingFinished, this, &TFrmInData::LoadSheets);
    connect(EType, &QComboBox::currentIndexChanged, this, &TFrmInData::KindChange);
    connect(sbOk, &QPushButton::clicked, this, &TFrmInData::ImportClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    // The kind list was filled before the signal was connected, so this call is needed to put the
    // first kind's help lines into the log.
    KindChange();
}

ImportKind TFrmInData::Kind() const {
    // A kind number that KindFromNumber does not accept falls back to vehicles.
    return KindFromNumber(EType->currentData().toInt()).value_or(ImportKind::Vehicles);
}

void TFrmInData::LoadSheets() {
    const QString path = Efilename->text().trimmed();
    if (!QFileInfo(path).isFile()) return;
    QStringList names;
    try {
        names = WorkbookSheets(path);
    } catch (const WorkbookError&) {
        return; // the import says why when it is started
    }
    // The sheet name shown before the reload is kept when the new workbook has it; otherwise the
    // first sheet is chosen. For example, "Sheet2" with the sheets {"A","Sheet2"} selects index 1.
    const QString current = sheet->currentText().trimmed();
    sheet->clear();
    sheet->addItems(names);
    sheet->setCurrentIndex(names.contains(current) ? int(names.indexOf(current)) : 0);
}

void TFrmInData::KindChange() {
    PG->setValue(0);
    RM->clear();
    for (const QString& line : HelpLines(Kind()))
        Log(line);
}

void TFrmInData::Log(const QString& line) {
    RM->appendPlainText(line);
}

void TFrmInData::ShowPreview(const SheetTable& table, const ImportPlan& plan) {
    previewModel_->clear();
    previewModel_->setColumnCount(int(table.headers.size()));
    for (int c = 0; c < table.headers.size(); ++c) {
        // Headers that the plan does not recognise still get a column, but their caption gains
        // "(不导入)" and is shown in grey.
        const bool used = plan.recognised.contains(table.headers[c]);
        auto* item = new QStandardItem(used ? table.headers[c]
                                            : table.headers[c] + QStringLiteral("(不导入)"));
        if (!used) item->setForeground(Qt::gray);
        previewModel_->setHorizontalHeaderItem(c, item);
    }
    // At most kPreviewRows rows are shown, numbered from 1. With 35 rows, rows 1 to 20 appear and
    // the label adds "预览显示前20行,共35行".
    for (int r = 0; r < table.rows.size() && r < kPreviewRows; ++r) {
        QList<QStandardItem*> items;
        for (const QString& cell : table.rows[r])
            items << new QStandardItem(cell);
        previewModel_->appendRow(items);
        previewModel_->setVerticalHeaderItem(r, new QStandardItem(QString::number(r + 1)));
    }
    Preview->resizeColumnsToContents();
    QString text =
        QStringLiteral("导入的项目: ") +
        (plan.recognised.isEmpty() ? QStringLiteral("无") : plan.recognised.join(QLatin1Char(',')));
    if (!plan.unrecognised.isEmpty())
        text +=
            QStringLiteral("\n不能识别、不导入的项目: ") + plan.unrecognised.join(QLatin1Char(','));
    if (table.rows.size() > kPreviewRows)
        text += QStringLiteral("\n预览显示前%1行,共%2行").arg(kPreviewRows).arg(table.rows.size());
    lbHeaders->setText(text);
}

int TFrmInData::SendSheet(const SheetTable& table, bool dryRun, QStringList& lines,
                          QString& message) {
    VariantArray headers;
    for (const QString& header : table.headers)
        headers.emplace_back(header.toStdString());
    VariantArray rows;
    rows.reserve(size_t(table.rows.size()));
    for (const QStringList& row : table.rows) {
        VariantArray cells;
        for (const QString& cell : row)
            cells.emplace_back(cell.toStdString());
        rows.emplace_back(std::move(cells));
    }
    // The payload is an array of the kind number, the dry-run flag, the header texts and one array
    // of cell texts per row.
    Variant data(VariantArray{Variant(static_cast<int>(Kind())), Variant(dryRun),
                              Variant(std::move(headers)), Variant(std::move(rows))});
    Variant ms(std::string{});
    // `data` and `ms` are both in/out: after the call, an array in `data` is taken as the server's
    // result lines, and `ms` as its message.
    const int status = SetDataVar(op::ImportSheet, data, ms);
    lines.clear();
    if (data.isArray())
        for (const Variant& line : data.array())
            lines << QString::fromStdString(line.toText());
    message = QString::fromStdString(ms.toText());
    // A status of -1 with a recorded call error adds that error to the lines, so the log shows why
    // the transfer failed.
    if (status == -1 && !LastCallError().isEmpty())
        lines << QStringLiteral("数据传送失败!") + LastCallError();
    return status;
}

void TFrmInData::ImportClick() {
    // Repeated clicks return here, and the guard below re-enables the button on every return path.
    if (running_) return;
    running_ = true;
    sbOk->setEnabled(false);
    const auto done = qScopeGuard([this] {
        running_ = false;
        sbOk->setEnabled(true);
    });
    const QString path = Efilename->text().trimmed();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowInfo(this, QStringLiteral("请确认连接电子表格文件是否正确!"));
        return;
    }
    const QString sheetName = sheet->currentText().trimmed();
    if (sheetName.isEmpty()) {
        ShowInfo(this, QStringLiteral("对不起工作表名不能为空!"));
        return;
    }
    SheetTable table;
    try {
        table = ReadSheet(path, sheetName);
    } catch (const WorkbookError& e) {
        ShowInfo(this, QStringLiteral("打开Excel文件失败!") + e.message());
        return;
    }
    const ImportPlan plan = PlanImport(Kind(), table);
    ShowPreview(table, plan);
    const int count = int(table.rows.size());
    Log(QStringLiteral("搜索到数据源\"%1\"条记录").arg(count));
    // An empty sheet stops after the count line, before anything is sent.
    if (count == 0) return;
    // A missing required header is logged and stops the import without a server call.
    if (!plan.missingHeader.isEmpty()) {
        Log(plan.missingHeaderText());
        ShowInfo(this, QStringLiteral("数据传送失败!"));
        return;
    }
    PG->setRange(0, count);
    PG->setValue(0);

    // A trial run on the server, rolled back: which rows it skips or refuses, and why.
    QStringList lines;
    QString message;
    const int trial = SendSheet(table, true, lines, message);
    const QString written = QStringLiteral("行数据导入成功!");
    // The first answer line is skipped because the count is already logged, and the dry run's
    // success lines are hidden because nothing was written.
    for (const QString& line : lines.mid(1)) // the count line is already there
        if (!line.endsWith(written)) Log(line);
    if (trial != 1) {
        ShowInfo(this, QStringLiteral("数据传送失败!"));
        return;
    }
    const int skipped = plan.skippedRows();
    // The prompt counts the rows the plan does not skip. For example, 50 rows with 3 skipped reads
    // "将导入47行,跳过3行"; with none skipped the second part is empty.
    if (!AskYesNo(this, QStringLiteral("预检通过: 将导入%1行%2。\n确定导入吗?")
                            .arg(count - skipped)
                            .arg(skipped ? QStringLiteral(",跳过%1行").arg(skipped) : QString())))
        return;

    // The real write reuses `lines` and `message`, which SendSheet clears and refills.
    const int status = SendSheet(table, false, lines, message);
    for (const QString& line : lines.mid(1))
        Log(line);
    // The bar jumps straight to full after the single call and drops back to zero on failure.
    PG->setValue(count);
    if (status != 1) {
        PG->setValue(0);
        ShowInfo(this, QStringLiteral("数据传送失败!"));
        return;
    }
    // The server's own message is preferred; the default text is shown only when the server sends
    // none.
    ShowInfo(this, message.isEmpty() ? QStringLiteral("数据上传成功!") : message);
}

} // namespace fleet::client
