#pragma once
// The picture of a vehicle or a driver: shown scaled to the box, kept at full size, stored
// as JPEG. A record without a picture shows (and stores) the placeholder picture.

#include <QByteArray>
#include <QFrame>
#include <QImage>

namespace fleet::client {

/// A frame that paints one picture scaled into it, keeping its proportions.
class TPictureBox : public QFrame {
    Q_OBJECT
public:
    explicit TPictureBox(QWidget* parent = nullptr);

    /// The picture at its own size.
    const QImage& Image() const { return image_; }
    /// Shows a picture; a null image shows the placeholder.
    void SetImage(const QImage& image);
    /// Shows the placeholder picture.
    void SetPlaceholder() { SetImage({}); }
    bool IsPlaceholder() const { return placeholder_; }

    /// Shows the picture of stored bytes (any format Qt reads); the placeholder when there
    /// are none or they are no picture. Answers whether a picture was read.
    bool LoadBytes(const QByteArray& bytes);
    /// Shows the picture of an image file. False (and nothing changes) when the file cannot
    /// be read as a picture.
    bool LoadFile(const QString& path);
    /// The shown picture as JPEG bytes; false when it cannot be encoded.
    bool JpegBytes(QByteArray& out) const;

    /// The placeholder: a plain drawing with "暂无照片", the same every time.
    static QImage Placeholder();

signals:
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    bool placeholder_ = true;
};

} // namespace fleet::client
