/*
 * A dialog that confirms the business date. When shown, it asks the server for its date with
 * `op::BusinessDate` through SetDataMsg, parses the returned text with TextToDate into the shared
 * BusinessDate and shows it in EDt. "确认日期" parses the editor's text back into BusinessDate and
 * closes with mrOk. Because BusinessDate is already set on show, closing the dialog any other way
 * leaves the server's date in place.
 */
#include "UnSetTime.h"

#include "OperationCatalogue.h"
#include "UnDM.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace fleet::client {

namespace {

QString Tr(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

TFrSetTime::TFrSetTime(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrSetTime"));
    setWindowTitle(Tr("请确认业务日期"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* heading = new QLabel(Tr("确认业务日期"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont big = heading->font();
    big.setPixelSize(20);
    big.setBold(true);
    heading->setFont(big);
    heading->setStyleSheet(QStringLiteral("color: #0d47a1;"));
    heading->setAlignment(Qt::AlignCenter);

    auto* hint = new QLabel(Tr("各业务单据将以此日期作为默认日期"), this);
    hint->setStyleSheet(QStringLiteral("color: #607d8b;"));
    hint->setAlignment(Qt::AlignCenter);

    EDt = new QDateEdit(this);
    EDt->setObjectName(QStringLiteral("EDt"));
    // RzBitBtn2Click parses the displayed text, so TextToDate must accept this yyyy-MM-dd format
    // as well as the server's text.
    EDt->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    EDt->setCalendarPopup(true);
    EDt->setMinimumDate(QDate(1899, 12, 30));
    EDt->setMinimumSize(180, 32);
    QFont dateFont = EDt->font();
    dateFont.setPixelSize(16);
    EDt->setFont(dateFont);
    EDt->setAlignment(Qt::AlignCenter);

    RzBitBtn2 = new QPushButton(Tr("确认日期"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn2->setMinimumSize(110, 32);
    // As the default button, it is pressed by Enter from anywhere in the dialog, including the
    // date editor.
    RzBitBtn2->setDefault(true);

    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(EDt);
    row->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(RzBitBtn2);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 22, 28, 20);
    layout->setSpacing(12);
    layout->addWidget(heading);
    layout->addWidget(hint);
    layout->addLayout(row);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    setFixedSize(340, 220);

    connect(RzBitBtn2, &QPushButton::clicked, this, [this] { RzBitBtn2Click(); });
}

void TFrSetTime::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow does not catch errors from the server call; running it inside Guarded keeps such an
    // error from escaping the show event.
    Guarded(this, [this] { FormShow(); });
}

void TFrSetTime::FormShow() {
    fleet::Variant data;
    QString msg;
    // The date comes back in `data` as text; the message and the status are not used here.
    SetDataMsg(op::BusinessDate, data, msg);
    BusinessDate = TextToDate(QString::fromStdString(data.toText()));
    EDt->setDate(BusinessDate);
}

void TFrSetTime::RzBitBtn2Click() {
    // The date is taken from the text, not from `date()`, so both the server's value and the
    // edited value go through the same TextToDate parse.
    BusinessDate = TextToDate(EDt->text());
    done(mrOk);
}

} // namespace fleet::client
