/*
 * Turns the nine vehicle drawings into tinted icons. Render loads a drawing's SVG resource, swaps
 * its body colour for the wanted colour and paints it at three sizes, caching each drawing and
 * colour pair. BoardIcon splits a status-board index into a drawing and a status.
 * BoardStatusColour gives the tint of a status, and BoardDrawing gives the untinted drawing for
 * the settings list.
 */
#include "BoardIcons.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <map>

namespace fleet::client {

namespace {

// The body colour of the drawings, replaced by the status colour.
constexpr char kBodyColour[] = "#3a7bd5";

// Indexed by drawing number and paired by index with BoardDrawingNames; each name becomes the
// resource ":/board/<name>.svg".
const char* const kFiles[kBoardDrawings] = {
    "car", "bus", "truck", "excavator", "jeep", "motorcycle", "van", "tanker", "ambulance",
};

// drawing must lie in 0..8 because kFiles is read without a check; BoardIcon and BoardDrawing
// clamp it before calling.
QIcon Render(int drawing, const QColor& colour) {
    // Each icon is built once per drawing and RGB value; the colour's alpha is not part of the
    // key.
    static std::map<std::pair<int, QRgb>, QIcon> cache;
    const auto key = std::make_pair(drawing, colour.rgb());
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    QFile file(QStringLiteral(":/board/%1.svg").arg(QLatin1String(kFiles[drawing])));
    QByteArray svg = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    svg.replace(kBodyColour, colour.name().toLatin1());
    QSvgRenderer renderer(svg);
    QIcon icon;
    for (const int width : {32, 64, 96}) {
        // Heights keep the 64:40 shape of the board's icon size, so widths 32, 64 and 96 give
        // heights 20, 40 and 60.
        QPixmap pixmap(width, width * 40 / 64);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    cache.emplace(key, icon);
    return icon;
}

} // namespace

QStringList BoardDrawingNames() {
    return {QStringLiteral("轿车图标"), QStringLiteral("客车图标"), QStringLiteral("货车图标"),
            QStringLiteral("工程车辆"), QStringLiteral("吉普越野"), QStringLiteral("摩托图标"),
            QStringLiteral("商务车辆"), QStringLiteral("罐车车辆"), QStringLiteral("救护车辆")};
}

QColor BoardStatusColour(int status) {
    switch (status) {
    case 1:
        return QColor(0x2e, 0x9d, 0x4a); // available: green
    case 2:
        return QColor(0x2f, 0x6f, 0xd6); // out: blue
    case 3:
        return QColor(0xe0, 0x7b, 0x12); // in repair: orange
    case 4:
        return QColor(0x8a, 0x91, 0x9c); // out of service: grey
    case 5:
        return QColor(0x8e, 0x2b, 0x2b); // scrapped: dark red
    default:
        return QColor(0x8a, 0x55, 0xc8); // other: violet
    }
}

QIcon BoardIcon(int index) {
    // An out-of-range index becomes 5, which is drawing 0 in status 6. For example, index 13 gives
    // drawing 13/6 = 2 and status 13%6+1 = 2.
    if (index < 0 || index >= kBoardDrawings * kBoardStates) index = kBoardStates - 1;
    return Render(index / kBoardStates, BoardStatusColour(index % kBoardStates + 1));
}

QIcon BoardDrawing(int drawing) {
    if (drawing < 0 || drawing >= kBoardDrawings) drawing = 0;
    return Render(drawing, QColor(QLatin1String(kBodyColour)));
}

} // namespace fleet::client
