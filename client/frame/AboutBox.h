#pragma once
// The About box `TFrAbout` and the product's icon.

#include <QDialog>
#include <QIcon>

QT_BEGIN_NAMESPACE
class QLabel;
QT_END_NAMESPACE

namespace fleet::client {

/// The product name shown by the About box and the window captions.
QString ProductName();

/// The product's icon, drawn here so that the client needs no image files: a blue badge
/// with "车". Used by the main window, its tray icon and the About box.
QIcon ProductIcon();

/// A square badge of one glyph on a coloured rounded square, for navigation items.
QIcon GlyphIcon(const QString& glyph, const QColor& colour, int size = 32);

/// Modal About box: product name, client version, the server in use, the signed-in user.
class TFrAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFrAbout(QWidget* parent = nullptr);

    QLabel* LProduct = nullptr;
    QLabel* LVersion = nullptr;
};

} // namespace fleet::client
