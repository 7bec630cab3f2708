#pragma once
// The status board's vehicle icons: nine vehicle drawings (SVG resources), each tinted in
// the colour of every vehicle status. An icon index is the drawing times 6 plus the status
// less 1, as prTCarStatus_Sel answers it in ZT.

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

namespace fleet::client {

inline constexpr int kBoardDrawings = 9;
inline constexpr int kBoardStates = 6;

/// "轿车图标" ... "救护车辆": the drawings by number, as the icon settings offer them.
QStringList BoardDrawingNames();
/// The colour of a vehicle status (1 available ... 6 other).
QColor BoardStatusColour(int status);
/// The icon of an index; an index out of range gives the first drawing as "other".
QIcon BoardIcon(int index);
/// The drawing in its neutral colour (the icon settings).
QIcon BoardDrawing(int drawing);

} // namespace fleet::client
