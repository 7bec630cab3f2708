/*
 * Shows every vehicle on a status board. Each tab of RPG holds an icon list made on first use, and
 * BuildStatusView fills the current list from prTCarStatus_Sel using the tab index, the six
 * filters and the user. Each row's ZT becomes an icon through BoardIcon. Timer1, both refresh
 * buttons, 查询 and a tab change all rebuild the list, and every build rereads the timer interval. A
 * right click reads the vehicle from TCar and enables the task items its status allows. A chosen
 * task opens its dialog and rebuilds the list when it saved.
 */
#include "FrDH.h"

#include "BoardIcons.h"
#include "ClientDataset.h"
#include "FrDHImage.h"
#include "HelpWindow.h"
#include "LookupEdit.h"
#include "Session.h"
#include "UnDM.h"
#include "archive/FrJCCarAdd.h"
#include "common/PickerCatalogue.h"
#include "costs/CostScreens.h"
#include "dispatch/FrCLPC.h"
#include "fuel/FrCLJY.h"
#include "repair/FrCLWX.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace fleet::client {

namespace {

// The tab index is sent as the first argument of prTCarStatus_Sel, so the order of this array is
// the order the query expects.
const char16_t* const kTabs[] = {u"全部", u"可用", u"出车", u"维修", u"停用", u"报废", u"其它"};

/// The task items in menu order.
const char16_t* const kTasks[] = {u"出车登记", u"收车登记", u"维修登记", u"维修取车", u"车辆证照",
                                  u"加油管理", u"车辆规费", u"车辆保养", u"二维管理", u"车辆档案"};

/// What each status enables besides the items always enabled.
QStringList EnabledByStatus(int status) {
    // Status 5 and any unknown status enable nothing here, and 4 and 6 share one list;
    // PrepareTaskMenu adds 车辆证照 and 车辆档案 for every status.
    switch (status) {
    case 1:
        return {QStringLiteral("出车登记"), QStringLiteral("维修登记"), QStringLiteral("加油管理"),
                QStringLiteral("车辆规费"), QStringLiteral("车辆保养"), QStringLiteral("二维管理")};
    case 2:
        return {QStringLiteral("收车登记"), QStringLiteral("加油管理"), QStringLiteral("车辆规费"),
                QStringLiteral("车辆保养"), QStringLiteral("二维管理")};
    case 3:
        return {QStringLiteral("维修取车"), QStringLiteral("加油管理"), QStringLiteral("车辆规费"),
                QStringLiteral("车辆保养"), QStringLiteral("二维管理")};
    case 4:
    case 6:
        return {QStringLiteral("加油管理"), QStringLiteral("车辆规费"), QStringLiteral("车辆保养"),
                QStringLiteral("二维管理")};
    default:
        return {};
    }
}

} // namespace

TFrDH::TFrDH(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrDH"));
    setWindowTitle(QStringLiteral("车辆状态"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    // The filter bar: six pick fields in two rows, then 刷新 and 查询.
    auto* filters = new QGridLayout;
    filters->setHorizontalSpacing(6);
    // Each pick takes two grid columns, the label at column*2 and the field at column*2+1, so the
    // three columns use 0..5 and the buttons sit in column 6.
    const auto pick = [&](const QString& name, const QString& caption, int row, int column) {
        auto* edit = new TLookupEdit(this);
        edit->setObjectName(name);
        edit->setMinimumWidth(140);
        filters->addWidget(new QLabel(caption, this), row, column * 2);
        filters->addWidget(edit, row, column * 2 + 1);
        return edit;
    };
    EBM =
        UsePicker(pick(QStringLiteral("EBM"), QStringLiteral("单    位:"), 0, 0), Picker::UnitNew);
    EJSY =
        UsePicker(pick(QStringLiteral("EJSY"), QStringLiteral("驾 驶 员:"), 0, 1), Picker::Driver);
    ECLLX = UseDictionaryPicker(pick(QStringLiteral("ECLLX"), QStringLiteral("车辆类型:"), 0, 2),
                                QStringLiteral("车辆类型"));
    ECLPP = UseDictionaryPicker(pick(QStringLiteral("ECLPP"), QStringLiteral("品牌型号:"), 1, 0),
                                QStringLiteral("品牌型号"));
    EYS = UseDictionaryPicker(pick(QStringLiteral("EYS"), QStringLiteral("车辆颜色:"), 1, 1),
                              QStringLiteral("车辆颜色"));
    ECPH =
        UsePicker(pick(QStringLiteral("ECPH"), QStringLiteral("车 牌 号:"), 1, 2), Picker::Vehicle);
    SbRefresh = new QPushButton(QStringLiteral("刷新"), this);
    SbRefresh->setObjectName(QStringLiteral("SbRefresh"));
    SbQuery = new QPushButton(QStringLiteral("查询"), this);
    SbQuery->setObjectName(QStringLiteral("SbQuery"));
    filters->addWidget(SbRefresh, 0, 6);
    filters->addWidget(SbQuery, 1, 6);
    filters->setColumnStretch(7, 1);
    layout->addLayout(filters);

    RPG = new QTabWidget(this);
    RPG->setObjectName(QStringLiteral("RPG"));
    for (const char16_t* tab : kTabs) {
        auto* page = new QWidget(RPG);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        RPG->addTab(page, QString::fromUtf16(tab));
    }
    layout->addWidget(RPG, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("提示：单击鼠标右键进行操作..."), this));
    bottom->addStretch(1);
    SbRefresh2 = new QPushButton(QStringLiteral("刷新"), this);
    SbRefresh2->setObjectName(QStringLiteral("SbRefresh2"));
    SbSet = new QPushButton(QStringLiteral("设置"), this);
    SbSet->setObjectName(QStringLiteral("SbSet"));
    bottom->addWidget(SbRefresh2);
    bottom->addWidget(SbSet);
    layout->addLayout(bottom);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (const char16_t* task : kTasks) {
        const QString caption = QString::fromUtf16(task);
        // The separator goes in just before the last item, 车辆档案.
        if (caption == QStringLiteral("车辆档案")) PopupMenu1->addSeparator();
        // The caption is captured by value, so each action runs its own task.
        tasks_.insert(caption,
                      PopupMenu1->addAction(caption, this, [this, caption] { RunTask(caption); }));
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A timeout rebuilds without stopping the timer, so refreshing repeats until a build fails.
    connect(Timer1, &QTimer::timeout, this, [this] { BuildStatusView(); });
    connect(SbRefresh, &QPushButton::clicked, this, [this] { Restart(); });
    connect(SbRefresh2, &QPushButton::clicked, this, [this] { Restart(); });
    // 查询 rebuilds without touching a running timer, unlike 刷新, which stops the timer first.
    connect(SbQuery, &QPushButton::clicked, this, [this] { BuildStatusView(); });
    connect(SbSet, &QPushButton::clicked, this, [this] { SbSetClick(); });
    // Switching tabs rebuilds the newly current tab's list at once and creates the list if it does
    // not exist yet.
    connect(RPG, &QTabWidget::currentChanged, this, [this] { BuildStatusView(); });
}

ScreenFactory TFrDH::Factory() {
    ScreenFactory factory;
    factory.kind = ScreenKind::Page;
    factory.create = [](QWidget* parent) -> QWidget* { return new TFrDH(parent); };
    // The first build runs here rather than in the constructor.
    factory.afterCreate = [](QWidget* screen) {
        if (auto* board = qobject_cast<TFrDH*>(screen)) board->BuildStatusView();
    };
    factory.beforeShow = [](QWidget* screen) {
        // A board closed earlier was only minimized: opening it restores it.
        if (QWidget* child = screen->parentWidget(); child && child->isMinimized())
            child->showNormal();
    };
    return factory;
}

QListWidget* TFrDH::StatusView(int tab) {
    QWidget* page = RPG->widget(tab);
    if (!page) return nullptr;
    // The list is found again by name, such as "tmpView可用", so each tab holds one list and later
    // calls return that same list.
    const QString name = QStringLiteral("tmpView") + RPG->tabText(tab);
    if (auto* view = page->findChild<QListWidget*>(name)) return view;
    auto* view = new QListWidget(page);
    view->setObjectName(name);
    view->setViewMode(QListView::IconMode);
    view->setMovement(QListView::Static);
    view->setResizeMode(QListView::Adjust);
    view->setIconSize(QSize(64, 40));
    // Plates are never cut: a grid cell wider than the longest plate, no wrapping or eliding.
    view->setGridSize(QSize(112, 72));
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideNone);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click goes to ShowTaskMenu along with the list it came from.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& pos) { ShowTaskMenu(view, pos); });
    page->layout()->addWidget(view);
    return view;
}

bool TFrDH::BuildStatusView() {
    // The interval is reread on every build. A SysRefresh of 30 gives 30000 ms, a negative value
    // counts as 0, and an interval of 0 leaves the timer off at the end.
    Timer1->setInterval(std::max(0, SysParams.SysRefresh) * 1000);
    const int tab = RPG->currentIndex();
    QListWidget* view = StatusView(tab);
    // Without the tab page or DM, nothing is queried and the timer is left as it is.
    if (!view || !DM) return false;
    // The arguments are the tab index, "1", then plate, unit, driver, type, brand and colour
    // trimmed, then the user ID; all are quoted and joined with commas.
    QStringList args{QString::number(tab), QStringLiteral("1")};
    for (const TLookupEdit* edit : {ECPH, EBM, EJSY, ECLLX, ECLPP, EYS})
        args << edit->text().trimmed();
    args << LoginUserID.trimmed();
    QStringList quoted;
    for (const QString& a : args)
        quoted << QuotedArg(a);
    ClientDataset data;
    try {
        DM->QueryData(QStringLiteral("prTCarStatus_Sel ") + quoted.join(QLatin1Char(',')), data);
    } catch (const std::exception&) {
        Timer1->stop(); // silently: the icons keep their last state
        return false;
    }
    // Rebuilt in place: items are reused, so the view neither flickers nor loses its place.
    const QListWidgetItem* selected = view->currentItem();
    // The selection is remembered by plate text rather than by row, because rows may shift between
    // builds.
    const QString keep = selected ? selected->text() : QString();
    const int scroll = view->verticalScrollBar()->value();
    view->setUpdatesEnabled(false);
    const int rows = data.rowCount();
    // Surplus items are removed from the end; rows that still exist reuse their items, and only
    // the missing ones are appended.
    while (view->count() > rows)
        delete view->takeItem(view->count() - 1);
    for (int r = 0; r < rows; ++r) {
        QListWidgetItem* item = r < view->count() ? view->item(r) : new QListWidgetItem(view);
        const QString plate = data.text(r, u"CLPH").trimmed();
        const int icon = static_cast<int>(data.intValue(r, u"ZT"));
        if (item->text() != plate) item->setText(plate);
        // A new item has no user data, and toInt() on that gives 0, the same as icon 0; the
        // isValid check makes sure such an item still gets its icon. Otherwise an icon is only
        // re-rendered when ZT changed.
        if (item->data(Qt::UserRole).toInt() != icon || !item->data(Qt::UserRole).isValid()) {
            item->setIcon(BoardIcon(icon));
            item->setData(Qt::UserRole, icon);
        }
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        if (!keep.isEmpty() && plate == keep) view->setCurrentItem(item);
    }
    view->verticalScrollBar()->setValue(scroll);
    view->setUpdatesEnabled(true);
    // Only a stopped timer is started, so a build during a running countdown leaves it running
    // unchanged.
    if (Timer1->interval() > 0 && !Timer1->isActive()) Timer1->start();
    return true;
}

void TFrDH::Restart() {
    // Stopping first means the start() at the end of the build begins a fresh interval from now.
    Timer1->stop();
    BuildStatusView();
}

bool TFrDH::PrepareTaskMenu(const QString& plate) {
    // plate_ is set even when the lookup below fails.
    plate_ = plate.trimmed();
    ClientDataset data;
    try {
        DM->QueryData(
            QStringLiteral("select CLCode,ZT FROM dbo.TCar WHERE CLPH=") + QuotedArg(plate_), data);
    } catch (const std::exception&) {
        ShowInfo(this, QStringLiteral("打开车辆表失败!"));
        return false;
    }
    // An unknown plate gives no menu and no message, and code_ keeps the previous vehicle's value.
    if (data.rowCount() == 0) return false;
    code_ = data.text(0, u"CLCode").trimmed();
    const QStringList enabled = EnabledByStatus(static_cast<int>(data.intValue(0, u"ZT")));
    for (auto it = tasks_.cbegin(); it != tasks_.cend(); ++it) {
        const QString& caption = it.key();
        bool on = enabled.contains(caption) || caption == QStringLiteral("车辆证照") ||
                  caption == QStringLiteral("车辆档案");
        // With SysParams.Repair set, 维修取车 stays off whatever the status.
        if (caption == QStringLiteral("维修取车") && SysParams.Repair) on = false;
        it.value()->setEnabled(on);
    }
    return true;
}

QAction* TFrDH::TaskAction(const QString& caption) const {
    return tasks_.value(caption);
}

void TFrDH::ShowTaskMenu(QListWidget* view, const QPoint& pos) {
    const QListWidgetItem* item = view->itemAt(pos);
    if (!item || !PrepareTaskMenu(item->text())) return;
    // The menu opens 5 px right of and 15 px below the click point, in screen coordinates.
    PopupMenu1->popup(view->viewport()->mapToGlobal(pos) + QPoint(5, 15));
}

void TFrDH::RunTask(const QString& caption) {
    // Until a vehicle has been read, code_ is empty and every item does nothing.
    if (code_.isEmpty()) return;
    if (OpenTask(caption)) BuildStatusView();
}

bool TFrDH::OpenTask(const QString& caption) {
    if (caption == QStringLiteral("出车登记"))
        return Permitted(this, QStringLiteral("0504101")) &&
               OpenDispatchForVehicle(this, code_) == mrOk;
    if (caption == QStringLiteral("收车登记")) {
        if (!Permitted(this, QStringLiteral("0504102"))) return false;
        // Starts as cancel, so a failure caught by Guarded counts as not saved.
        int result = mrCancel;
        Guarded(this, [&] { result = OpenReturnForVehicle(this, code_); });
        return result == mrOk;
    }
    // Some tasks take the plate and others the vehicle code; both come from the last
    // PrepareTaskMenu.
    if (caption == QStringLiteral("维修登记")) return SendVehicleForRepair(this, plate_);
    if (caption == QStringLiteral("维修取车")) return PickUpVehicle(this, code_);
    if (caption == QStringLiteral("车辆证照")) return AddLicenceFor(this, plate_);
    if (caption == QStringLiteral("加油管理")) return OpenRefuellingFor(this, code_);
    if (caption == QStringLiteral("车辆规费")) return AddVehicleFeeFor(this, plate_);
    if (caption == QStringLiteral("车辆保养")) return AddMaintenanceFor(this, plate_);
    if (caption == QStringLiteral("二维管理")) return AddSecondLevelMaintenanceFor(this, plate_);
    if (caption == QStringLiteral("车辆档案")) {
        TFrJCCarAdd dialog(this);
        dialog.SetViewOnly(true);
        dialog.LoadData(code_);
        dialog.exec();
        // The archive opens view-only, so it reports nothing saved and the board is not rebuilt.
        return false;
    }
    return false;
}

void TFrDH::SbSetClick() {
    if (!Permitted(this, QStringLiteral("040201"))) return;
    TFrDHImage dialog(this);
    dialog.exec();
    // The board is rebuilt after the dialog whatever its result, so drawings chosen there show at
    // once.
    BuildStatusView();
}

void TFrDH::closeEvent(QCloseEvent* event) {
    // Ignoring the close keeps the widget alive; it, or its MDI subwindow, is minimized instead,
    // and Factory's beforeShow restores it when the board is opened again.
    event->ignore();
    if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()))
        child->showMinimized();
    else
        showMinimized();
}

bool TFrDH::event(QEvent* event) {
    // F1 (with the function keys on) is the board's page, not the frame's welcome: the key
    // is claimed before the frame's shortcut and acts on release, as on the list screens.
    const bool key =
        event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyRelease;
    if (key && SysParams.SysCGKey && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        // Auto-repeated releases of a held F1 open no further help; the topic shown is the window
        // title.
        if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            ShowHelpTopic(windowTitle());
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

} // namespace fleet::client
