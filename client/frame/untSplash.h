#pragma once
// The splash window shown while the client connects, with the connection check.

#include <QWidget>

QT_BEGIN_NAMESPACE
class QLabel;
class QPainter;
QT_END_NAMESPACE

namespace fleet::client {

/// The picture of the splash and the login window: the product name over a road.
void PaintStartPicture(QPainter& painter, const QRect& rect);

/// Borderless 512 x 300 window with the picture, the version and "启动中...".
/// `CheckConnect` connects `DM` from "Sysdata.ini" and runs the update check.
class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);

    QLabel* BerSion = nullptr; // "版本：" + version

    /// Answers whether the client is connected. Shows the start-up messages itself; false
    /// means the host settings dialog should open. When the user accepted an update and the
    /// update program was started, it answers true and `UpdateStarted()` is true: the
    /// program should end.
    bool CheckConnect();
    bool UpdateStarted() const { return updateStarted_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void CheckUpdate();

    bool updateStarted_ = false;
};

} // namespace fleet::client
