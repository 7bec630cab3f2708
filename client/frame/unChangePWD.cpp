/*
 * A dialog that changes the signed-in user's password. It has three masked edits with Enter moving
 * down to "确定". Before anything is sent, the new password must be non-empty and equal its
 * confirmation. The request carries LoginUserID and the digests of the old and new passwords as a
 * TPwdRec record, sent with `op::PasswordChange` through SetDataMsg. The server's message is shown
 * in every case; a -1 status keeps the dialog open, and any other status closes it with mrOk.
 */
#include "unChangePWD.h"

#include "OperationCatalogue.h"
#include "PasswordDigest.h"
#include "UnDM.h"
#include "UnSetData.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fleet::client {

namespace {

QString Tr(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Each password edit is limited to 20 characters, masked and at least 200 pixels wide.
QLineEdit* PasswordEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(20);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumWidth(200);
    return edit;
}

} // namespace

TfrmChangePWD::TfrmChangePWD(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChangePWD"));
    setWindowTitle(Tr(" 修改密码"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    EOldPWD = PasswordEdit(this, "EOldPWD");
    ENewPWD = PasswordEdit(this, "ENewPWD");
    ENewPWDSet = PasswordEdit(this, "ENewPWDSet");

    BOK = new QPushButton(Tr("确定"), this);
    BOK->setObjectName(QStringLiteral("BOK"));
    RzBitBtn2 = new QPushButton(Tr("退出"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    for (QPushButton* b : {BOK, RzBitBtn2}) {
        b->setAutoDefault(false);
        b->setMinimumSize(88, 30);
    }

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    form->addRow(Tr("原密码："), EOldPWD);
    form->addRow(Tr("新密码："), ENewPWD);
    form->addRow(Tr("确认密码："), ENewPWDSet);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BOK);
    buttons->addWidget(RzBitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(16);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Each dimension takes the larger of the layout's size hint and 340 x 190, then the size is
    // fixed.
    setFixedSize(sizeHint().expandedTo(QSize(340, 190)));

    EnterMovesFocus(EOldPWD);
    EnterMovesFocus(ENewPWD);
    EnterClicks(ENewPWDSet, BOK);
    connect(BOK, &QPushButton::clicked, this, [this] { BOKClick(); });
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// The old password is not checked here; only the server can judge it. The comparison is between
// the trimmed new password and the trimmed confirmation.
bool TfrmChangePWD::CheckErr() {
    const QString fresh = ENewPWD->text().trimmed();
    if (fresh.isEmpty()) {
        ShowInfo(this, Tr("新密码不能为空!"));
        ENewPWD->setFocus();
        return false;
    }
    if (fresh != ENewPWDSet->text().trimmed()) {
        ShowInfo(this, Tr("确认密码不正确,请重新输入!"));
        ENewPWDSet->setFocus();
        return false;
    }
    return true;
}

void TfrmChangePWD::BOKClick() {
    if (!CheckErr()) return;
    Guarded(this, [this] {
        Record pwd(TPwdRec);
        pwd.setText("UserID", LoginUserID.toStdString());
        pwd.setText("UserOldPW", PasswordDigest(EOldPWD->text().toStdString()));
        pwd.setText("UserNewPW", PasswordDigest(ENewPWD->text().toStdString()));
        fleet::Variant data;
        RecordToVariant(pwd, data);
        QString msg;
        // The status decides only whether the dialog closes: -1 keeps it open with the focus on
        // the old password, and any other value counts as success.
        const int status = SetDataMsg(op::PasswordChange, data, msg);
        ShowInfo(this, msg);
        if (status == -1)
            EOldPWD->setFocus();
        else
            done(mrOk);
    });
}

} // namespace fleet::client
