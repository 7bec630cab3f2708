/*
 * Shows one picture scaled into a sunken frame while keeping the full-size image for storing.
 * SetImage is the one path every load takes: it records whether the placeholder is showing, puts
 * the shared placeholder drawing in place of a null image, repaints and emits imageChanged.
 * LoadBytes falls back to the placeholder on empty or unreadable bytes, while LoadFile leaves the
 * current picture alone on failure. JpegBytes encodes whatever is shown, the placeholder included.
 */
#include "PictureBox.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace fleet::client {

TPictureBox::TPictureBox(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xfb, 0xfc, 0xfd));
    setPalette(p);
    // Starts on the placeholder, in step with placeholder_ starting true, so IsPlaceholder holds
    // before any SetImage call.
    image_ = Placeholder();
}

QImage TPictureBox::Placeholder() {
    // The static local is drawn once, on the first call, and every later call returns that same
    // picture; QImage copies share their pixels, so each call is cheap.
    static const QImage picture = [] {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor(0xee, 0xf1, 0xf5));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink(0xb4, 0xbe, 0xca);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // A landscape sign: a sun over two hills in a frame.
        p.drawEllipse(QPointF(196, 84), 16, 16);
        QPainterPath hills;
        hills.moveTo(96, 164);
        hills.lineTo(138, 112);
        hills.lineTo(164, 140);
        hills.lineTo(186, 120);
        hills.lineTo(224, 164);
        hills.closeSubpath();
        p.drawPath(hills);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawRoundedRect(QRectF(88, 56, 144, 116), 8, 8);
        QFont font = p.font();
        font.setPixelSize(18);
        p.setFont(font);
        p.setPen(QColor(0x8a, 0x96, 0xa4));
        p.drawText(QRectF(0, 180, 320, 40), Qt::AlignCenter, QStringLiteral("暂无照片"));
        return image;
    }();
    return picture;
}

void TPictureBox::SetImage(const QImage& image) {
    placeholder_ = image.isNull();
    image_ = placeholder_ ? Placeholder() : image;
    update();
    emit imageChanged();
}

bool TPictureBox::LoadBytes(const QByteArray& bytes) {
    QImage image;
    // Empty bytes skip the decoder, so the image stays null; SetImage then shows the placeholder
    // and the call answers false.
    if (!bytes.isEmpty()) image.loadFromData(bytes);
    SetImage(image);
    return !image.isNull();
}

bool TPictureBox::LoadFile(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true); // camera pictures carry their orientation
    const QImage image = reader.read();
    // Returns before SetImage, so a failed read keeps the current picture and emits no
    // imageChanged.
    if (image.isNull()) return false;
    SetImage(image);
    return true;
}

bool TPictureBox::JpegBytes(QByteArray& out) const {
    out.clear();
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly)) return false;
    // JPEG has no alpha: transparent parts become white rather than black.
    QImage opaque(image_.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter p(&opaque);
        p.drawImage(0, 0, image_);
    }
    // Quality 90; an empty buffer counts as failure even if save reported success.
    return opaque.save(&buffer, "JPG", 90) && !out.isEmpty();
}

void TPictureBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    // A 3-pixel margin inside the frame; when the box is too small for any area, nothing but the
    // frame is painted.
    const QRect area = contentsRect().adjusted(3, 3, -3, -3);
    if (image_.isNull() || area.isEmpty()) return;
    // For example, a 320x240 picture in a 200x200 area scales to 200x150, and the next line
    // centres it 25 pixels down.
    const QSize size = image_.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.x() + (area.width() - size.width()) / 2,
                       area.y() + (area.height() - size.height()) / 2, size.width(), size.height());
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image_);
}

} // namespace fleet::client
