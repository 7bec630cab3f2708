/*
 * Assigns one of the board drawings to each vehicle type. The type combo is filled from
 * ComboItems(2), and changing the type reads its stored drawing from TDHImage and selects that
 * row. 应用 sends the type and the selected row through SetDataVar with op::TypeIcon. The list's
 * rows are the drawings in number order.
 */
#include "FrDHImage.h"

#include "BoardIcons.h"
#include "ClientDataset.h"
#include "OperationCatalogue.h"
#include "UnDM.h"
#include "ValueCombo.h"
#include "common/ModuleCommon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace fleet::client {

TFrDHImage::TFrDHImage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrDHImage"));
    setWindowTitle(QStringLiteral("设置"));
    auto* layout = new QVBoxLayout(this);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("车辆类型:"), this));
    ECLLX = new TValueCombo(this);
    ECLLX->setObjectName(QStringLiteral("ECLLX"));
    ECLLX->setMinimumWidth(180);
    typeRow->addWidget(ECLLX, 1);
    layout->addLayout(typeRow);

    ImageList = new QListWidget(this);
    ImageList->setObjectName(QStringLiteral("ImageList"));
    ImageList->setViewMode(QListView::IconMode);
    ImageList->setMovement(QListView::Static);
    ImageList->setResizeMode(QListView::Adjust);
    ImageList->setIconSize(QSize(64, 40));
    ImageList->setGridSize(QSize(96, 72));
    ImageList->setMinimumSize(320, 240);
    const QStringList names = BoardDrawingNames();
    // Row i shows BoardDrawing(i) captioned with name i, so currentRow() is the drawing number the
    // board uses.
    for (int i = 0; i < names.size(); ++i)
        new QListWidgetItem(BoardDrawing(i), names.at(i), ImageList);
    layout->addWidget(ImageList, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    SbApply = new QPushButton(QStringLiteral("应用"), this);
    SbApply->setObjectName(QStringLiteral("SbApply"));
    SbExit = new QPushButton(QStringLiteral("退出"), this);
    SbExit->setObjectName(QStringLiteral("SbExit"));
    buttons->addWidget(SbApply);
    buttons->addWidget(SbExit);
    layout->addLayout(buttons);

    connect(SbApply, &QPushButton::clicked, this, [this] { SbApplyClick(); });
    connect(SbExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(ECLLX, &QComboBox::currentIndexChanged, this, [this] { ECLLXChange(); });
    // If reading the types fails, the combo stays empty; otherwise the first type is preselected.
    Guarded(this, [this] {
        const QList<ComboItem> types = ComboItems(2);
        ECLLX->setItems(types, types.isEmpty() ? QString() : types.first().value);
    });
    // Called directly so the list shows the stored drawing of the initial type.
    ECLLXChange();
}

void TFrDHImage::ECLLXChange() {
    const QString type = ECLLX->value().trimmed();
    int icon = 0;
    if (!type.isEmpty() && DM) {
        Guarded(this, [&] {
            ClientDataset data;
            DM->QueryData(QStringLiteral("Select Isnull(CodeValue,0) CodeValue from dbo.TDHImage "
                                         "where CodeID=") +
                              QuotedArg(type),
                          data);
            // Isnull turns a null value into 0, and a type with no row leaves icon at 0 as well.
            if (data.rowCount() > 0) icon = static_cast<int>(data.intValue(0, u"CodeValue"));
        });
    }
    // A stored number outside the list, such as 12 with nine rows, falls back to the first
    // drawing.
    if (icon < 0 || icon >= ImageList->count()) icon = 0;
    ImageList->setCurrentRow(icon);
}

void TFrDHImage::SbApplyClick() {
    const QString type = ECLLX->value().trimmed();
    if (type.isEmpty()) {
        ShowInfo(this, QStringLiteral("请选择车辆类型!"));
        return;
    }
    const int icon = ImageList->currentRow();
    if (icon < 0) {
        ShowInfo(this, QStringLiteral("请选择车辆类型图标!"));
        return;
    }
    // ms carries the row number as text into the call and is read again afterwards for a message.
    fleet::Variant data(type.toStdString()), ms(std::to_string(icon));
    const int status = SetDataVar(op::TypeIcon, data, ms);
    // On -1 the message comes from ms when it holds text, otherwise from LastCallError; the dialog
    // stays open after either message, so more types can be set.
    if (status == -1)
        ShowInfo(this, ms.isText() ? QString::fromStdString(ms.toText()) : LastCallError());
    else
        ShowInfo(this, QStringLiteral("设置成功！"));
}

} // namespace fleet::client
