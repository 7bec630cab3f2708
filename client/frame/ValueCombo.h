#pragma once
// A drop-down list that shows texts and stores values: each item carries the code the
// record takes ("经销商" shows, "1" is stored).

#include "CodeTexts.h"

#include <QComboBox>
#include <QList>
#include <QString>

#include <span>

namespace fleet::client {

/// One item of a value combo: the text shown and the value stored.
struct ComboItem {
    QString text;
    QString value;
};

/// Non-editable combo with a parallel list of values. No item chosen reads as the empty
/// text and the empty value.
class TValueCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TValueCombo(QWidget* parent = nullptr);

    /// Replaces the items; selects the one whose value is `defaultValue` (none when no item
    /// has it).
    void setItems(const QList<ComboItem>& items, const QString& defaultValue = {});
    /// Replaces the items with a shared code list (codes stored as their decimal text);
    /// selects the item of `defaultCode`.
    void setItems(std::span<const fleet::CodeText> items, int defaultCode);
    void addValueItem(const QString& text, const QString& value);

    /// The value of the chosen item; "" when none is chosen.
    QString value() const;
    /// Chooses the item of that value (compared trimmed); none when no item has it.
    /// Answers whether one was found.
    bool setValue(const QString& value);
    /// The value stored with the item of that text; "" when there is none.
    QString valueOf(const QString& text) const;
};

} // namespace fleet::client
