/*
 * A non-editable combo box whose items each carry a stored value as item data, next to the text
 * they show. setItems rebuilds the list and selects a default by value. setValue and value() read
 * and write the selection by value, with index -1 meaning no choice. valueOf maps a shown text to
 * its value.
 */
#include "ValueCombo.h"

namespace fleet::client {

TValueCombo::TValueCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setCurrentIndex(-1);
}

void TValueCombo::setItems(const QList<ComboItem>& items, const QString& defaultValue) {
    clear();
    for (const ComboItem& item : items)
        addValueItem(item.text, item.value);
    // An unknown default leaves nothing selected rather than Qt's usual first item.
    if (!setValue(defaultValue)) setCurrentIndex(-1);
}

void TValueCombo::setItems(std::span<const fleet::CodeText> items, int defaultCode) {
    QList<ComboItem> list;
    for (const fleet::CodeText& item : items)
        list.append({QString::fromUtf8(item.text), QString::number(item.code)});
    setItems(list, QString::number(defaultCode));
}

void TValueCombo::addValueItem(const QString& text, const QString& value) {
    addItem(text, value);
}

QString TValueCombo::value() const {
    return currentIndex() < 0 ? QString() : currentData().toString();
}

bool TValueCombo::setValue(const QString& value) {
    const QString wanted = value.trimmed();
    for (int i = 0; i < count(); ++i) {
        // Both sides are trimmed, so a stored " 1" matches a wanted "1". The first match wins when
        // values repeat.
        if (itemData(i).toString().trimmed() == wanted) {
            setCurrentIndex(i);
            return true;
        }
    }
    setCurrentIndex(-1);
    return false;
}

QString TValueCombo::valueOf(const QString& text) const {
    // findText uses Qt's default exact, case-sensitive match, so a partial text gives the empty
    // value.
    const int i = findText(text);
    return i < 0 ? QString() : itemData(i).toString();
}

} // namespace fleet::client
