/*
 * Small helpers the repair screens share: numbers and amounts for grid cells, check boxes tied to
 * a stored print setting, a one-record query by identifier, and memo boxes held to a character
 * limit. Each function stands alone and keeps no state between calls.
 */
#include "RepairKit.h"

#include "ClientDataset.h"
#include "UnDM.h"
#include "dispatch/DispatchKit.h"

#include <QCheckBox>
#include <QPlainTextEdit>

#include <cmath>

namespace fleet::client {

double GridNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Text that does not parse, and infinite or NaN values, all read as 0. For example, "" or
    // "abc" gives 0.0 instead of an error.
    return ok && std::isfinite(value) ? value : 0.0;
}

QString Money(double value) {
    return QString::number(value, 'f', 2);
}

QCheckBox* PrintSettingBox(QWidget* parent, const char* objectName, const QString& caption,
                           const QString& key) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setChecked(ReadPreviewSetting(key));
    QObject::connect(box, &QCheckBox::clicked, box,
                     [key](bool on) { WritePreviewSetting(key, on); });
    return box;
}

bool LoadById(const QString& procedure, const QString& id, ClientDataset& data) {
    DM->QueryData(procedure + QLatin1Char(' ') + QuotedArg(id.trimmed()), data);
    return !data.isEmpty();
}

void AppendDictionaryText(QPlainTextEdit* memo, const QString& categoryCaption, int maxLength) {
    if (memo->isReadOnly()) return;
    if (const auto name = PickDictionaryName(memo->window(), categoryCaption))
        memo->setPlainText((memo->toPlainText() + *name + QLatin1Char(',')).left(maxLength));
}

void LimitMemo(QPlainTextEdit* memo, int maxLength) {
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maxLength] {
        const QString text = memo->toPlainText();
        if (text.size() <= maxLength) return;
        // Cutting the text fires textChanged again. That second pass is within the limit and
        // returns at once. The cursor is moved because setPlainText leaves it at the start.
        memo->setPlainText(text.left(maxLength));
        memo->moveCursor(QTextCursor::End);
    });
}

} // namespace fleet::client
