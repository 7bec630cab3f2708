#pragma once
// The upgrade tool `TFrUpdata` ("系统升级"): chooses a scrambled script (.vq) and runs it on
// the server's own database connection, after a backup, in one transaction; offers the
// report when done. The script runs on a thread of its own while the dialog shows
// "升级中请稍后..."; the listeners go on serving meanwhile.

#include "Database.h"
#include "UpgradeScript.h"

#include <QDialog>
#include <QThread>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace fleet::window {

class TFrUpdata : public QDialog {
    Q_OBJECT
public:
    TFrUpdata(const QString& home, const db::ConnectionSettings& connection,
              QWidget* parent = nullptr);
    ~TFrUpdata() override;

    QString scriptPath() const;
    void setScriptPath(const QString& path);
    bool isRunning() const;
    /// " 确 定": checks the script and starts the upgrade.
    void start();

signals:
    void upgradeFinished(const fleet::admin::UpgradeResult& result);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void chooseScript();
    void tick();
    void upgradeEnded();

    QString home_;
    db::ConnectionSettings connection_;
    QLineEdit* script_;
    QPushButton* ok_;
    QPushButton* quit_;
    QLabel* progress_;
    QTimer* timer_;
    QThread* worker_ = nullptr;
    admin::UpgradeResult result_;
    QString error_;
};

} // namespace fleet::window
