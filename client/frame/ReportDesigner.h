#pragma once
// The report designer of the print manager ("编辑设计"): the template's HTML source beside a
// live preview of it filled with the rows being printed; saves back to the template file.

#include <QDialog>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;
class QTimer;
QT_END_NAMESPACE

namespace fleet::client {

class TReportDesigner : public QDialog {
    Q_OBJECT
public:
    /// `fill` turns template HTML into the filled document shown in the preview.
    TReportDesigner(const QString& templateFile, std::function<QString(const QString&)> fill,
                    QWidget* parent = nullptr);

    QPlainTextEdit* Source() const { return source_; }
    QTextBrowser* Preview() const { return preview_; }
    /// Writes the source to the template file; false (after a message) when it cannot.
    bool SaveTemplate();
    /// Renders the preview now (it otherwise follows the typing after a short pause).
    void RefreshPreview();

    /// Closes; asks whether to save a changed template first.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString file_;
    std::function<QString(const QString&)> fill_;
    QPlainTextEdit* source_ = nullptr;
    QTextBrowser* preview_ = nullptr;
    QTimer* timer_ = nullptr;
};

} // namespace fleet::client
