#pragma once
// The button edit of a lookup field: its text is the visible name of a master record, its
// `HelpKeyword` the hidden code. The button lists every row in the picker `TFrQuery`; Enter
// looks the typed text up and takes a single match without showing the picker. Typing drops
// the code, so that an old code never travels with a new name. What a picker lists is the
// business of the picker catalogue of the modules.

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
    /// Sets the code; the text counts as chosen or stored, no longer as typed.
    void setHelpKeyword(const QString& code) {
        helpKeyword_ = code;
        typed_ = false;
    }
    /// The user typed the text since a row was taken or the field was filled: it names no
    /// code yet.
    bool Typed() const { return typed_ && !text().trimmed().isEmpty(); }
    /// Looks the trimmed text up once in the picker's select: exactly one row of that name
    /// (column 0, case aside) is taken; answers how many rows have that name. May throw.
    int Resolve();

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
    /// Configures the picker for this field and loads the rows matching `keyword` (every
    /// row when it is empty).
    void Load(TFrQuery& picker, const QString& keyword);
    void Take(TFrQuery& picker, int row);
    void MoveToNext();

    QString helpKeyword_;
    bool typed_ = false;
    QAction* button_ = nullptr;
};

} // namespace fleet::client
