/*
 * Opens an add dialog pre-filled from a due record. The permission is checked first. Then the
 * dialog starts an add for its table and loads the due record. Next it is switched to add mode
 * with its provisional code restored. Finally the per-kind adjustment moves the dates.
 */
#include "RepairRenewals.h"

#include "DateEdit.h"
#include "FrCLBX.h"
#include "FrCLBY.h"
#include "FrCLWF.h"
#include "Session.h"
#include "UnDM.h"

#include <QLineEdit>

namespace fleet::client {

namespace {

/// Opens `dialog` to add a record of `table` filled from the due record by `load`, the
/// provisional code kept, `adjust` then moving its dates.
template <typename Dialog, typename Load, typename Adjust>
bool Renew(QWidget* parent, const char* authCode, const char* table, Load load, Adjust adjust) {
    if (!Permitted(parent, QString::fromLatin1(authCode))) return false;
    Dialog dialog(parent);
    dialog.StartAdd(QString::fromLatin1(table));
    // This is the code StartAdd assigned. It is read before the load and written back after it, so
    // the saved record does not take the due record's code.
    const QString provisional = dialog.EID->text();
    if (!Guarded(&dialog, [&] { load(dialog); })) return false;
    dialog.EditMode = 1;
    dialog.EID->setText(provisional);
    adjust(dialog);
    return dialog.exec() == mrOk;
}

} // namespace

bool RenewInsurance(QWidget* parent, const QString& id) {
    return Renew<TFrCLBXAdd>(
        parent, "060302", "TBX", [&id](TFrCLBXAdd& d) { d.SetEdit(id); },
        [](TFrCLBXAdd& d) {
            const QDate end = d.EEndt->date();
            // The new cover starts the day after the old one ends and runs twelve months less a
            // day. An invalid end date starts it on the business date.
            const QDate from = end.isValid() ? end.addDays(1) : BusinessDate;
            d.EBedt->setDate(from);
            d.EEndt->setDate(from.addMonths(12).addDays(-1));
            d.EJBDT->setDate(BusinessDate);
            d.EBDH->clear();
        });
}

bool RenewMaintenance(QWidget* parent, const QString& id) {
    return Renew<TFrCLBYAdd>(
        parent, "060402", "TCLBY", [&id](TFrCLBYAdd& d) { d.LoadRecord(id); },
        [](TFrCLBYAdd& d) {
            d.EBYDT->setDate(BusinessDate);
            d.EBYLC->clear();
        });
}

bool RenewSecondLevel(QWidget* parent, const QString& id) {
    return Renew<TFrCLWFAdd>(
        parent, "060602", "TCLWF", [&id](TFrCLWFAdd& d) { d.LoadRecord(id); },
        [](TFrCLWFAdd& d) {
            const QDate done = d.EWFDT->date(), next = d.EXCDT->date();
            // The old gap between done and next date is reused: 180 days apart gives a next date
            // 180 days after the business date. Invalid or out-of-order dates give 0, and
            // SysParams.SysBYDay is used instead.
            const qint64 days =
                done.isValid() && next.isValid() && done < next ? done.daysTo(next) : 0;
            d.EWFDT->setDate(BusinessDate);
            d.EJBDT->setDate(BusinessDate);
            d.EXCDT->setDate(BusinessDate.addDays(days > 0 ? days : SysParams.SysBYDay));
        });
}

} // namespace fleet::client
