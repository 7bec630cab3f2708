#pragma once
// The connection dialog `TFrLinkdataSet` ("连接属性", menu 系统 → 连接设置): the database the
// server works on, filled from DBLink.ini without connecting. " 确 定" tests the connection
// (creating the database with its schema when it does not exist), stores it and makes it
// the server's connection; sessions already open keep theirs.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace fleet::window {

class TFrLinkdataSet : public QDialog {
    Q_OBJECT
public:
    explicit TFrLinkdataSet(const QString& home, QWidget* parent = nullptr);

private:
    void showSecurity();
    void apply();

    QString home_;
    QComboBox* engine_;
    QStackedWidget* pages_;
    QLineEdit* file_;
    QLineEdit* server_;
    QSpinBox* port_;
    QLineEdit* database_;
    QRadioButton* local_;
    QRadioButton* login_;
    QLineEdit* user_;
    QLineEdit* password_;
};

} // namespace fleet::window
