/*
 * Edits the database connection read by host::ReadDBLink from home and hands the result to
 * host::ApplyConnection. The engine combo drives a stacked widget whose page index equals the
 * combo index: 0 is the SQLite file page, 1 the PostgreSQL server page. apply() re-reads the
 * stored link, so fields absent from the form keep their stored values, and overlays only the
 * selected engine's fields. The dialog is accepted only when ApplyConnection returns without
 * throwing.
 */
#include "TFrLinkdataSet.h"

#include "DBLink.h"
#include "ServerHelp.h"
#include "WindowText.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace fleet::window {

TFrLinkdataSet::TFrLinkdataSet(const QString& home, QWidget* parent)
    : QDialog(parent), home_(home) {
    setObjectName(QStringLiteral("TFrLinkdataSet"));
    setWindowTitle(T("连接属性"));
    BindHelpKey(this, T("连接属性"));
    const host::TDBLinkSettings link = host::ReadDBLink(home);

    engine_ = new QComboBox;
    engine_->addItem(T("SQLite (本机数据库文件)"));
    engine_->addItem(T("PostgreSQL (数据库服务器)"));
    // Any engine other than PostgreSQL is shown as SQLite, index 0.
    engine_->setCurrentIndex(link.engine == db::Engine::PostgreSQL ? 1 : 0);

    auto* sqlitePage = new QWidget;
    auto* sqliteForm = new QFormLayout(sqlitePage);
    file_ = new QLineEdit(link.DBFile);
    auto* browse = new QPushButton(T("..."));
    browse->setFixedWidth(32);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, T("数据库文件"), home_, T("SQLite 数据库 (*.db *.sqlite);;所有文件 (*)"));
        if (!path.isEmpty()) file_->setText(path);
    });
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file_, 1);
    fileRow->addWidget(browse);
    sqliteForm->addRow(T("数据库文件:"), fileRow);

    auto* pgPage = new QWidget;
    auto* pgForm = new QFormLayout(pgPage);
    server_ = new QLineEdit(link.DBServer);
    port_ = new QSpinBox;
    port_->setRange(1, 65535);
    port_->setValue(link.DBPort);
    database_ = new QLineEdit(link.DBName);
    local_ = new QRadioButton(T("使用数据库服务器的本机认证"));
    login_ = new QRadioButton(T("使用指定的用户名称和密码"));
    (link.CheckSet == 2 ? login_ : local_)->setChecked(true);
    user_ = new QLineEdit(link.USer);
    password_ = new QLineEdit;
    password_->setEchoMode(QLineEdit::Password);
    // The stored password is never put into the field. A non-empty stored password is hinted as
    // unchanged, and apply() keeps it while the field stays empty.
    password_->setPlaceholderText(link.PWD.isEmpty() ? QString() : T("(不变)"));
    pgForm->addRow(T("服务器:"), server_);
    pgForm->addRow(T("端口:"), port_);
    pgForm->addRow(T("数据库:"), database_);
    pgForm->addRow(local_);
    pgForm->addRow(login_);
    pgForm->addRow(T("用户名:"), user_);
    pgForm->addRow(T("密码:"), password_);
    // The radios are exclusive, so local_ emits toggled whichever one the user picks; connecting
    // local_ alone covers both directions.
    connect(local_, &QRadioButton::toggled, this, &TFrLinkdataSet::showSecurity);

    pages_ = new QStackedWidget;
    pages_->addWidget(sqlitePage);
    pages_->addWidget(pgPage);
    // Combo items and pages are added in the same order, so the combo index can serve directly as
    // the page index.
    pages_->setCurrentIndex(engine_->currentIndex());
    connect(engine_, &QComboBox::currentIndexChanged, pages_, &QStackedWidget::setCurrentIndex);

    auto* ok = new QPushButton(T(" 确 定"));
    auto* quit = new QPushButton(T("退出"));
    connect(ok, &QPushButton::clicked, this, &TFrLinkdataSet::apply);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    top->addRow(T("数据库类型:"), engine_);
    layout->addLayout(top);
    layout->addWidget(pages_);
    layout->addLayout(buttons);
    showSecurity();
    resize(460, sizeHint().height());
}

void TFrLinkdataSet::showSecurity() {
    // Only the password is disabled under local authentication; the user name stays editable and
    // is still saved.
    password_->setEnabled(login_->isChecked());
}

void TFrLinkdataSet::apply() {
    // Starts from the stored link rather than defaults, so the other engine's fields are written
    // back unchanged.
    host::TDBLinkSettings link = host::ReadDBLink(home_);
    if (engine_->currentIndex() == 0) {
        link.engine = db::Engine::SQLite;
        link.DBFile = file_->text().trimmed();
    } else {
        link.engine = db::Engine::PostgreSQL;
        link.DBServer = server_->text().trimmed();
        link.DBPort = port_->value();
        link.DBName = database_->text().trimmed();
        link.USer = user_->text().trimmed();
        link.CheckSet = login_->isChecked() ? 2 : 1;
        // Local authentication drops any stored password. Example: CheckSet 1 with a stored PWD
        // saves PWD empty; CheckSet 2 with an empty field keeps the stored PWD.
        if (link.CheckSet == 1)
            link.PWD.clear();
        else if (!password_->text().isEmpty())
            link.PWD = password_->text(); // empty keeps the stored password
    }
    const QString caption = windowTitle();
    setWindowTitle(T("请稍后,正在连接..."));
    // ApplyConnection runs on the GUI thread, so the title and the wait cursor are the only
    // feedback while it connects.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        host::ApplyConnection(home_, link);
    } catch (const std::exception& e) {
        // The cursor and title are restored before the message box, so the box does not appear
        // under the wait cursor.
        QGuiApplication::restoreOverrideCursor();
        setWindowTitle(caption);
        QMessageBox::information(this, T("提示"), QString::fromUtf8(e.what()));
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    setWindowTitle(caption);
    // Reached only when ApplyConnection did not throw.
    accept();
}

} // namespace fleet::window
