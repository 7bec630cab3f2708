/*
 * Draws the product's icons in code and builds the About dialog. Badge paints one glyph on a
 * shaded rounded square. ProductIcon caches a single icon holding several badge sizes, and
 * GlyphIcon wraps one badge. The TFrAbout constructor lays out the logo, the product name, the
 * client version and a grid of details, followed by an OK button that accepts the dialog.
 */
#include "AboutBox.h"

#include "UnDM.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace fleet::client {

namespace {

// Paints the glyph centred in white over a rounded square that fades from a lighter tint at the
// top to colour at the bottom. The background is transparent, so the corners show through.
QPixmap Badge(const QString& glyph, const QColor& colour, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath path;
    // The corner radius scales with size, so a 32-pixel badge gets about 7 pixels. The rectangle
    // is inset by half a pixel on every side.
    const qreal radius = size * 0.22;
    path.addRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), radius, radius);
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0, colour.lighter(125));
    fill.setColorAt(1, colour);
    p.fillPath(path, fill);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    // The glyph takes six tenths of the badge but never less than 8 pixels: a size of 16 gives 9,
    // while 10 would give 6 and is raised to 8.
    font.setPixelSize(qMax(8, size * 6 / 10));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    return pixmap;
}

} // namespace

QString ProductName() {
    return QStringLiteral("远驰车队管理系统");
}

QIcon ProductIcon() {
    // Built on the first call and shared afterwards. Holding six sizes lets QIcon pick the closest
    // one wherever it is drawn.
    static const QIcon icon = [] {
        QIcon i;
        for (int size : {16, 22, 32, 48, 64, 128})
            i.addPixmap(Badge(QStringLiteral("车"), QColor(0x1f, 0x5f, 0xa8), size));
        return i;
    }();
    return icon;
}

QIcon GlyphIcon(const QString& glyph, const QColor& colour, int size) {
    return QIcon(Badge(glyph, colour, size));
}

// Widgets created here without a parent are adopted by the dialog once the outer layout is
// installed on it at the end.
TFrAbout::TFrAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFrAbout"));
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(460, 300);

    auto* logo = new QLabel;
    logo->setPixmap(ProductIcon().pixmap(72, 72));
    logo->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    LProduct = new QLabel(ProductName());
    LProduct->setObjectName(QStringLiteral("LProduct"));
    // A 15-pixel font becomes 24 pixels, and a 9-point font becomes 14.4 points.
    QFont big = LProduct->font();
    // The client's font may be sized in pixels or in points.
    if (big.pixelSize() > 0)
        big.setPixelSize(big.pixelSize() * 8 / 5);
    else
        big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    LProduct->setFont(big);
    LProduct->setStyleSheet(QStringLiteral("color:#1f5fa8;"));

    LVersion = new QLabel(QStringLiteral("版本：") + ClientVersion());
    LVersion->setObjectName(QStringLiteral("LVersion"));

    auto* details = new QGridLayout;
    details->setHorizontalSpacing(10);
    details->setColumnStretch(1, 1);
    int row = 0;
    // Each call puts a grey label and its value on the next grid row. Column 1 stretches, so
    // values take the spare width.
    auto addRow = [&](const QString& label, const QString& value) {
        auto* l = new QLabel(label);
        l->setStyleSheet(QStringLiteral("color:#606870;"));
        details->addWidget(l, row, 0);
        details->addWidget(new QLabel(value), row, 1);
        ++row;
    };
    // The server row appears only while DM is set and reports a connection, and the user row only
    // when a user name is known. The runtime row is always added.
    if (DM && DM->Connected())
        addRow(QStringLiteral("服务器："),
               QStringLiteral("%1:%2").arg(DM->Address()).arg(DM->Port()));
    if (!LoginUserName.isEmpty()) addRow(QStringLiteral("当前用户："), LoginUserName);
    addRow(QStringLiteral("运行环境："),
           QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion())));

    auto* text = new QVBoxLayout;
    text->addWidget(LProduct);
    text->addWidget(LVersion);
    text->addSpacing(6);
    text->addWidget(new QLabel(QStringLiteral("车队车辆、驾驶员、调度与费用的日常管理。")));
    text->addSpacing(6);
    text->addLayout(details);
    text->addStretch();

    auto* top = new QHBoxLayout;
    top->setSpacing(18);
    top->addWidget(logo);
    top->addLayout(text, 1);

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 12);
    layout->addLayout(top, 1);
    layout->addWidget(line);
    layout->addWidget(buttons);
}

} // namespace fleet::client
