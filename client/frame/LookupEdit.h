#pragma once
// The button edit of a lookup field: its text is the visible name of a master record, its
// `HelpKeyword` the hidden code. The button lists every row in the picker `TFrQuery`; Enter
// looks the typed text up and takes a single match without showing the picker. What a
// picker lists is the business of the picker catalogue of the modules.

#include <QLineEdit>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QAction;
QT_END_NAMESPACE

namespace fleet::client {

class TFrQuery;

/// A lookup field. `configure` sets the picker's settings (`BaseSql`, `KeySql`, `TableTag`,
/// `CodeCaption`, `ColWidths`, `TailSql`, `CodeColumn`) each time a picker is made for it;
/// a chosen row gives the name (column 0) as the text and its code as `HelpKeyword`.
class TLookupEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TLookupEdit(QWidget* parent = nullptr);

    /// The hidden code of the chosen row.
    QString HelpKeyword() const { return helpKeyword_; }
    void setHelpKeyword(const QString& code) { helpKeyword_ = code; }

    std::function<void(TFrQuery&)> configure;

    /// The trailing button.
    QAction* Button() const { return button_; }

    /// The button: lists every row and takes the one chosen.
    void ButtonClick();
    /// Enter: an empty text only moves on; else the trimmed text is the keyword, one match is
    /// taken at once, several are shown for choosing, none leaves text and code as they are.
    void EnterKey();

    /// Shows a configured and loaded picker modally and answers its result. The default
    /// runs `exec()`; tests replace it to act on the picker. Returns the previous one (an
    /// empty function restores the default).
    using PickerShow = std::function<int(TFrQuery& picker)>;
    static PickerShow SetPickerShow(PickerShow show);

signals:
    /// A row of the picker was taken into the field (text and code already set), so that
    /// a dialog can read further columns of it.
    void Picked(fleet::client::TFrQuery& picker, int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Take(TFrQuery& picker, int row);
    void MoveToNext();

    QString helpKeyword_;
    QAction* button_ = nullptr;
};

} // namespace fleet::client
