/*
 * A dialog for editing an HTML report template, with the plain-text source on the left and a live
 * preview on the right. Each edit restarts a 400 ms single-shot timer. When it fires,
 * RefreshPreview passes the source through the fill function and loads the result as the printed
 * document would be laid out. Saving goes through QSaveFile and clears the document's modified
 * flag. reject, reached by the button, F4, Escape or the title bar, offers to save unsaved edits
 * first.
 */
#include "ReportDesigner.h"

#include "QkPrint.h"
#include "UnDM.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace fleet::client {

TReportDesigner::TReportDesigner(const QString& templateFile,
                                 std::function<QString(const QString&)> fill, QWidget* parent)
    : QDialog(parent), file_(templateFile), fill_(std::move(fill)) {
    setObjectName(QStringLiteral("FrReportDesign"));
    setWindowTitle(QStringLiteral("报表设计 - ") + QFileInfo(file_).completeBaseName());
    resize(1100, 720);

    source_ = new QPlainTextEdit(this);
    source_->setObjectName(QStringLiteral("ESource"));
    source_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    source_->setLineWrapMode(QPlainTextEdit::NoWrap);
    preview_ = new QTextBrowser(this);
    preview_->setObjectName(QStringLiteral("EPreview"));
    preview_->setOpenLinks(false);

    auto* splitter = new QSplitter(this);
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("模板源文件（HTML）："), left));
    leftLayout->addWidget(source_);
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new QLabel(QStringLiteral("预览（当前数据）："), right));
    rightLayout->addWidget(preview_);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setSizes({550, 550});

    auto* save = new QPushButton(QStringLiteral("保存[F2]"), this);
    save->setObjectName(QStringLiteral("SbSave"));
    auto* close = new QPushButton(QStringLiteral("退出[F4]"), this);
    close->setObjectName(QStringLiteral("SbClose"));
    connect(save, &QPushButton::clicked, this, [this] {
        if (SaveTemplate()) ShowInfo(this, QStringLiteral("保存成功！"));
    });
    connect(close, &QPushButton::clicked, this, &TReportDesigner::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(
        new QLabel(QStringLiteral("说明：id 为 Company、PrintRange、ZDR 的元素由程序填写；"
                                  "id 为 Detail 的元素按数据行重复；"
                                  "[\"字段\"]、[Sum(\"字段\")]、[Count]、[Date] 为表达式。"),
                   this),
        1);
    buttons->addWidget(save);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    QFile file(file_);
    if (file.open(QIODevice::ReadOnly)) source_->setPlainText(QString::fromUtf8(file.readAll()));
    // The flag is cleared after loading so that reject only asks about the user's own edits.
    source_->document()->setModified(false);

    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(400);
    connect(timer_, &QTimer::timeout, this, &TReportDesigner::RefreshPreview);
    // Every text change restarts the timer, so the preview is rebuilt only after 400 ms without
    // typing instead of on each character.
    connect(source_, &QPlainTextEdit::textChanged, timer_, qOverload<>(&QTimer::start));
    // Builds the first preview at once instead of waiting for an edit.
    RefreshPreview();
}

void TReportDesigner::RefreshPreview() {
    const QString html = source_->toPlainText();
    QString filled;
    try {
        // Without a fill function the raw template is shown. An exception thrown by fill becomes
        // the preview as an escaped paragraph, so the error is visible instead of stale output.
        filled = fill_ ? fill_(html) : html;
    } catch (const std::exception& e) {
        filled = QStringLiteral("<p>") + QString::fromUtf8(e.what()).toHtmlEscaped() +
                 QStringLiteral("</p>");
    }
    // The scroll position is taken before clear and restored after loading, so a refresh does not
    // jump the preview back to the top while editing.
    const int scroll = preview_->verticalScrollBar() ? preview_->verticalScrollBar()->value() : 0;
    preview_->clear();
    LoadReportDocument(*preview_->document(), filled); // sized as the print will be
    if (preview_->verticalScrollBar()) preview_->verticalScrollBar()->setValue(scroll);
}

bool TReportDesigner::SaveTemplate() {
    QSaveFile file(file_);
    const QByteArray bytes = source_->toPlainText().toUtf8();
    // QSaveFile replaces the template only on commit, so a failed open, a short write or a failed
    // commit each leave the old file in place and report errorString.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ShowMessage(this,
                    {QMessageBox::Critical, QStringLiteral("提示"),
                     QStringLiteral("报表模板保存失败：") + file.errorString(), QMessageBox::Ok});
        return false;
    }
    // Done only after a successful commit, so a failed save still triggers the question on
    // closing.
    source_->document()->setModified(false);
    return true;
}

void TReportDesigner::reject() {
    // Closing by button, Escape or the title bar all come here.
    if (source_->document()->isModified() &&
        AskYesNo(this, QStringLiteral("报表模板已修改,是否保存?")) && !SaveTemplate())
        return;
    QDialog::reject();
}

void TReportDesigner::keyPressEvent(QKeyEvent* event) {
    // F2 and F4 are handled here. Every other key, Escape included, goes to QDialog, which routes
    // Escape to this class's reject.
    if (event->key() == Qt::Key_F2) {
        if (SaveTemplate()) ShowInfo(this, QStringLiteral("保存成功！"));
        return;
    }
    if (event->key() == Qt::Key_F4) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace fleet::client
