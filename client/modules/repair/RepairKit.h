#pragma once
// Pieces the repair, maintenance and insurance screens share: numbers of the item grids,
// the "打印" / "打印预览" settings of "ClientSet.ini", loading one record by its identifier,
// and memos that take a dictionary text appended.

#include <QString>

QT_BEGIN_NAMESPACE
class QCheckBox;
class QPlainTextEdit;
class QWidget;
QT_END_NAMESPACE

namespace fleet::client {

class ClientDataset;

/// Characters of the memos that always fit their record fields in GBK (two bytes each).
inline constexpr int kFaultTextLength = 2500; // fault description, 5000 bytes
inline constexpr int kShortMemoLength = 250;  // maintenance items and description, 500 bytes

/// A cell or box text read as a number: 0 when it is none.
double GridNumber(const QString& text);
/// An amount as the grids and boxes show it ("71.00").
QString Money(double value);

/// A check box showing "ClientSet.ini" [Print] `key` (default on) and writing it back on
/// every click.
QCheckBox* PrintSettingBox(QWidget* parent, const char* objectName, const QString& caption,
                           const QString& key);

/// Runs "<procedure> 'id'" into `data`; answers whether it gave a row. Throws (transport).
bool LoadById(const QString& procedure, const QString& id, ClientDataset& data);

/// Opens the picker of a dictionary category and appends the chosen name and "," to the
/// memo, within `maxLength` characters.
void AppendDictionaryText(QPlainTextEdit* memo, const QString& categoryCaption, int maxLength);

/// Keeps a memo within `maxLength` characters as the user types.
void LimitMemo(QPlainTextEdit* memo, int maxLength);

} // namespace fleet::client
