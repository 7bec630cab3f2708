/*
 * Builds the program's main window: a header with user links, a left navigation bar, a tab strip
 * above an MDI workspace, a menu bar, a status bar and a tray icon, with the menus and the
 * navigation generated from MenuTable(). Each table row's index is also the index into four
 * parallel widget vectors and into visible_, so authority filtering is a single pass over them.
 * Menu actions and navigation buttons lead into RunEntry, which checks registration and HasAuth
 * before the screen registry opens a page or a modal. Each opened screen becomes an MDI subwindow
 * with a matching tab, and the two are kept in step by window title and by the subwindow pointer
 * stored as tab data. FormShow runs on the first program-driven show: it applies the user's
 * authority, fills the header and status panes, sets up printing and system parameters, and then
 * opens the start pages.
 */
#include "untMain.h"

#include "AboutBox.h"
#include "ClientDataset.h"
#include "ClientHome.h"
#include "HelpWindow.h"
#include "IniFile.h"
#include "MenuTree.h"
#include "QkPrint.h"
#include "StartUp.h"
#include "UnDM.h"
#include "unChangePWD.h"
#include "unConnectSet.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QShowEvent>
#include <QStandardPaths>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace fleet::client {

// QPointer becomes null by itself once the window is deleted on close, so ShowMainWindow knows to
// build a new one.
QPointer<TfrmMain> frmMain;

namespace {

// Set as the tooltip and status tip of page and modal commands whose screen is not installed as
// the required kind.
const QString kNotInstalled = QStringLiteral("该模块尚未安装");
constexpr int kNavWidth = 153;
// The strip frame is made one pixel taller than the tab bar, which leaves room for its 1px bottom
// border in kStyle.
constexpr int kPageStripHeight = 19;

// Menu table names and the local caption literals are UTF-8 char arrays, and every one passes
// through here.
QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

/// The index of a table row by object name; -1 when there is none.
int RowOf(QStringView name) {
    // Scans linearly and converts each row name before comparing it, so every lookup costs one
    // pass over the table. With duplicate names, the first row wins.
    const auto table = MenuTable();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (name == Utf8(table[i].name)) return static_cast<int>(i);
    return -1;
}

/// Glyph badges of the navigation items (presentation only).
QIcon NavIcon(QStringView name) {
    // Matches the object name linearly. A name not in the list returns a null QIcon, so that
    // button shows its text only.
    struct Badge {
        const char16_t* name;
        const char16_t* glyph;
        QRgb colour;
    };
    static constexpr Badge kBadges[] = {
        {u"navDH", u"车", 0x2f6fba},        {u"navDQTX", u"期", 0xd9822b},
        {u"navCLGZT", u"详", 0x8a5a2b},     {u"navCalc", u"算", 0x3c9a5f},
        {u"navNotepad", u"记", 0x238c96},   {u"navAbout", u"i", 0x5a6b82},
        {u"navOnlineHelp", u"?", 0x7b57b5},
    };
    for (const Badge& b : kBadges)
        if (name == QStringView(b.name))
            return GlyphIcon(QString::fromUtf16(b.glyph), QColor::fromRgb(b.colour));
    return {};
}

// Tries the names in the given order, searches the executable path for each, and starts it
// detached with no arguments. A program that is found but fails to start falls through to the next
// name, and false is returned only when none started.
bool StartFirstFound(std::initializer_list<const char*> programs) {
    for (const char* program : programs) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty() && QProcess::startDetached(path, {})) return true;
    }
    return false;
}

// Selectors key on the object names set during construction and on the navGroup and navItem
// properties set in BuildNavigation. Renaming any of those objects silently drops its styling.
const char* const kStyle = R"(
#HeaderBar { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1d4f8f, stop:1 #3b82c9); }
#HeaderBar QLabel { color: #ffffff; }
#HeaderTitle { font-size: 17px; font-weight: bold; }
#HeaderWelcome { color: #dce9f7; }
#lUserName { font-weight: bold; }
#HeaderSeparator { color: #9dbfe4; }
#dxLeftBar { background: #eef3f9; border-right: 1px solid #c3cfdd; }
#dxLeftBar QToolButton[navGroup="true"] {
    text-align: left; font-weight: bold; color: #1d4f8f; padding: 5px 6px;
    border: none; border-bottom: 1px solid #c9d6e6;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f8fbff, stop:1 #dde8f5);
}
#dxLeftBar QToolButton[navItem="true"] {
    text-align: left; padding: 4px 4px 4px 14px; border: none; color: #27313d;
    background: transparent;
}
#dxLeftBar QToolButton[navItem="true"]:hover { background: #d6e5f7; }
#dxLeftBar QToolButton[navItem="true"]:pressed { background: #c3d8f2; }
#dxLeftBar QToolButton[navItem="true"]:disabled { color: #9aa4b0; }
#PageStrip { background: #dfe7f1; border-bottom: 1px solid #b7c5d6; }
#PagC::tab {
    height: 17px; padding: 0px 6px 0px 10px; margin: 1px 1px 0px 0px;
    border: 1px solid #b7c5d6; border-bottom: none; background: #eaf0f7; color: #27313d;
}
#PagC::tab:selected { background: #ffffff; color: #ff0000; font-weight: bold; }
#PagC::tab:hover:!selected { background: #f6f9fd; }
QMenuBar { background: #f3f6fa; border-bottom: 1px solid #d3dbe5; }
QMenuBar::item { padding: 3px 9px; background: transparent; }
QMenuBar::item:selected { background: #d6e5f7; color: #1d4f8f; }
QMenu { background: #ffffff; border: 1px solid #b7c5d6; padding: 3px 0px; }
QMenu::item { padding: 4px 30px 4px 24px; }
QMenu::item:selected { background: #d6e5f7; color: #1d4f8f; }
QMenu::item:disabled { color: #a3abb5; }
QMenu::separator { height: 1px; background: #e0e6ed; margin: 3px 8px; }
QStatusBar { background: #eef2f7; border-top: 1px solid #c3cfdd; }
QStatusBar::item { border: none; }
QStatusBar QLabel { border: 1px solid #c9d3df; padding: 1px 8px; background: #f8fafc; }
)";

} // namespace

// Trims the text, then accepts true or false in any case, then any integer, where nonzero means
// true. For example " TRUE " gives true, "0" gives false, and "yes" or an empty string gives the
// fallback.
bool TextToBool(const QString& text, bool fallback) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    bool number = false;
    const qlonglong n = t.toLongLong(&number);
    return number ? n != 0 : fallback;
}

// ---- construction ----------------------------------------------------------------------

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("TfrmMain"));
    // Kept apart so that FormShow can append the version to the plain product name without
    // stacking suffixes.
    baseCaption_ = ProductName();
    setWindowTitle(baseCaption_);
    setWindowIcon(ProductIcon());
    resize(1024, 720);

    // Every row gets a slot before the Build methods run, so they can store by row index. A null
    // slot means that row has no widget of that kind.
    const std::size_t rows = MenuTable().size();
    actions_.assign(rows, nullptr);
    navButtons_.assign(rows, nullptr);
    separators_.assign(rows, nullptr);
    navPanels_.assign(rows, nullptr);
    // Starts with no authority items and the filter-skipping flag set, until FormShow calls
    // ApplyAuthority for the logged-in user.
    visible_ = VisibleRows(MenuTable(), {}, true);

    auto* central = new QWidget;
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // BuildHeader appends to central's layout, so it must run after outer exists and before body
    // is added, which keeps the header on top.
    BuildHeader(central);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    dxLeftBar = new QFrame;
    dxLeftBar->setObjectName(QStringLiteral("dxLeftBar"));
    dxLeftBar->setFixedWidth(kNavWidth);
    body->addWidget(dxLeftBar);

    auto* work = new QVBoxLayout;
    work->setContentsMargins(0, 0, 0, 0);
    work->setSpacing(0);
    auto* strip = new QFrame;
    strip->setObjectName(QStringLiteral("PageStrip"));
    strip->setFixedHeight(kPageStripHeight + 1);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(2, 0, 2, 0);
    PagC = new QTabBar;
    PagC->setObjectName(QStringLiteral("PagC"));
    stripLayout->addWidget(PagC);
    stripLayout->addStretch();
    work->addWidget(strip);
    MdiArea = new QMdiArea;
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setBackground(QColor(0xe4, 0xea, 0xf1));
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    work->addWidget(MdiArea, 1);
    body->addLayout(work, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);

    // BuildMenus and BuildNavigation fill the row vectors that ApplyVisibility and
    // UpdateInstalledCommands read, so these calls must keep this order. BuildPageStrip needs
    // PagC, which is created above.
    BuildMenus();
    BuildNavigation();
    BuildPageStrip();
    BuildStatusBar();
    BuildTray();
    ApplyStyle();
    ApplyVisibility();
    UpdateInstalledCommands();

    connect(MdiArea, &QMdiArea::subWindowActivated, this, &TfrmMain::ChildActivated);
}

TfrmMain::~TfrmMain() {
    // Child windows die in the base class destructor, after this object's members: their
    // signals must not reach us any more.
    MdiArea->disconnect(this);
    PagC->disconnect(this);
    // Closed children waiting for deletion are no longer in the workspace list.
    for (QMdiSubWindow* child : MdiArea->findChildren<QMdiSubWindow*>()) {
        // The event filter and the destroyed connection made in AddScreen both point at this
        // window, and both are dropped here.
        child->removeEventFilter(this);
        child->disconnect(this);
    }
}

void TfrmMain::BuildHeader(QWidget* parent) {
    auto* header = new QFrame(parent);
    header->setObjectName(QStringLiteral("HeaderBar"));
    header->setFixedHeight(46);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(12, 0, 14, 0);
    layout->setSpacing(6);

    auto* logo = new QLabel;
    logo->setPixmap(ProductIcon().pixmap(30, 30));
    layout->addWidget(logo);
    auto* title = new QLabel(ProductName());
    title->setObjectName(QStringLiteral("HeaderTitle"));
    layout->addWidget(title);
    layout->addStretch();

    auto* welcome = new QLabel(QStringLiteral("欢迎您"));
    welcome->setObjectName(QStringLiteral("HeaderWelcome"));
    layout->addWidget(welcome);
    lUserName = new QLabel;
    lUserName->setObjectName(QStringLiteral("lUserName"));
    layout->addWidget(lUserName);
    layout->addSpacing(10);

    struct Link {
        const char* name;
        const char* caption;
        void (TfrmMain::*run)();
    };
    const Link links[] = {
        {"LinkChangePWD", "更改密码", &TfrmMain::ChangePassword},
        {"LinkRelogin", "重新登录", &TfrmMain::Relogin},
        {"LinkExit", "退出", &TfrmMain::ConfirmExit},
    };
    // A "|" label goes between links but never before the first one.
    bool first = true;
    for (const Link& link : links) {
        if (!first) {
            auto* bar = new QLabel(QStringLiteral("|"));
            bar->setObjectName(QStringLiteral("HeaderSeparator"));
            layout->addWidget(bar);
        }
        first = false;
        auto* label = new QLabel(
            QStringLiteral("<a href=\"#\" style=\"color:#ffffff; text-decoration:none;\">%1</a>")
                .arg(Utf8(link.caption)));
        label->setObjectName(Utf8(link.name));
        label->setCursor(Qt::PointingHandCursor);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        // The member pointer is copied into the lambda by value, because links is a local array
        // that ends with this function. Each click runs the member through Guarded.
        const auto run = link.run;
        connect(label, &QLabel::linkActivated, this,
                [this, run] { Guarded(this, [this, run] { (this->*run)(); }); });
        layout->addWidget(label);
    }
    // Assumes the parent's layout is a QVBoxLayout, which holds only for the central widget built
    // in the constructor.
    static_cast<QVBoxLayout*>(parent->layout())->addWidget(header);
}

// Only rows marked as menu-bar items are handled here. Submenus are recorded by name so that later
// rows can attach to them, which means a parent row must come before its children in the table.
void TfrmMain::BuildMenus() {
    BarManager = menuBar();
    BarManager->setObjectName(QStringLiteral("BarManager"));
    const auto table = MenuTable();
    std::map<QByteArray, QMenu*> menus;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const MenuEntry& e = table[i];
        if (!e.isMenuBarItem()) continue;
        const QString name = Utf8(e.name);
        QAction* action = nullptr;
        if (e.kind == MenuKind::Submenu) {
            auto* menu = new QMenu(e.captionText(), this);
            menu->setObjectName(name);
            menu->setToolTipsVisible(true);
            action = menu->menuAction();
            menus[QByteArray(e.name)] = menu;
        } else {
            action = new QAction(e.captionText(), this);
            // An empty shortcut string means no key sequence.
            if (*e.shortcut) action->setShortcut(QKeySequence(Utf8(e.shortcut)));
            // The name is captured by value, and RunCommand looks the entry up again when the
            // action fires.
            connect(action, &QAction::triggered, this, [this, name] { RunCommand(name); });
        }
        action->setObjectName(name);
        // Stored even for unlinked rows, so MenuAction() can still return it and visibility still
        // applies to it.
        actions_[i] = action;
        if (e.has(Unlinked)) continue; // owned, filtered, never shown

        // A parent not yet in the map comes back null from operator[], so a row whose submenu
        // appears later in the table, or whose parent is not a submenu, is attached nowhere.
        const QByteArray parent(e.parent);
        if (parent.isEmpty()) {
            if (e.has(SeparatorBefore)) BarManager->addSeparator();
            BarManager->addAction(action);
        } else if (QMenu* menu = menus[parent]) {
            // The line belongs to its item: it goes when the item is hidden.
            if (e.has(SeparatorBefore)) separators_[i] = menu->addSeparator();
            menu->addAction(action);
        }
        // Shortcuts of hidden entries must not fire: keep them on the window too.
        if (!action->shortcut().isEmpty()) addAction(action);
    }
}

// Builds a foldable panel for each NavGroup row and adds NavItem buttons to the panel of their
// parent group. As with the menus, a group must come before its items in the table.
void TfrmMain::BuildNavigation() {
    auto* layout = new QVBoxLayout(dxLeftBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto table = MenuTable();
    std::map<QByteArray, QVBoxLayout*> groups;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const MenuEntry& e = table[i];
        // Rows already placed in the menu bar and unlinked rows get no button.
        if (e.isMenuBarItem() || e.has(Unlinked)) continue;
        const QString name = Utf8(e.name);
        auto* button = new QToolButton;
        button->setObjectName(name);
        button->setText(e.captionText());
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        navButtons_[i] = button;
        if (e.kind == MenuKind::NavGroup) {
            // The group: a header that folds its panel of items.
            auto* panel = new QWidget;
            auto* items = new QVBoxLayout(panel);
            items->setContentsMargins(0, 3, 0, 5);
            items->setSpacing(0);
            button->setProperty("navGroup", true);
            button->setCheckable(true);
            // The Expanded flag sets the starting state. After that, the toggled lambda keeps the
            // arrow and the panel in step, and ApplyVisibility reads isChecked to decide whether
            // the panel shows.
            button->setChecked(e.has(Expanded));
            button->setArrowType(e.has(Expanded) ? Qt::DownArrow : Qt::RightArrow);
            button->setIconSize(QSize(10, 10));
            panel->setVisible(e.has(Expanded));
            connect(button, &QToolButton::toggled, this, [button, panel](bool open) {
                button->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
                panel->setVisible(open);
            });
            layout->addWidget(button);
            layout->addWidget(panel);
            navPanels_[i] = panel;
            groups[QByteArray(e.name)] = items;
        } else if (QVBoxLayout* items = groups[QByteArray(e.parent)]) {
            button->setProperty("navItem", true);
            button->setIcon(NavIcon(name));
            button->setIconSize(QSize(20, 20));
            connect(button, &QToolButton::clicked, this,
                    [this, button] { NavItemClick(button->text().trimmed()); });
            items->addWidget(button);
        }
    }
    // The stretch keeps the groups packed at the top of the bar.
    layout->addStretch();
}

void TfrmMain::BuildPageStrip() {
    PagC->setTabsClosable(true);
    PagC->setMovable(false);
    PagC->setExpanding(false);
    PagC->setDrawBase(false);
    PagC->setUsesScrollButtons(true);
    PagC->setElideMode(Qt::ElideNone);
    PagC->setFixedHeight(kPageStripHeight);
    connect(PagC, &QTabBar::currentChanged, this, &TfrmMain::PageChanged);
    connect(PagC, &QTabBar::tabCloseRequested, this, [this](int index) {
        // Selecting the tab first makes PageChanged activate that tab's subwindow, so
        // CloseActivePage closes it rather than whatever child was active before. If the tab is
        // already current, no signal fires and the active child is left as it was.
        PagC->setCurrentIndex(index);
        CloseActivePage();
    });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    struct Item {
        const char* name;
        const char* caption;
        void (TfrmMain::*run)();
        bool separator;
    };
    const Item items[] = {
        {"PopClose", "关闭", &TfrmMain::CloseActivePage, false},
        {"PopCloseAll", "关闭所有", &TfrmMain::CloseAllPages, false},
        {"PopPrior", "上一页", &TfrmMain::PriorPage, true},
        {"PopNext", "下一页", &TfrmMain::NextPage, false},
        {"PopRestore", "恢复大小", &TfrmMain::RestoreActiveChild, true},
        {"PopMaximize", "最大化", &TfrmMain::MaximizeActiveChild, false},
        {"PopMinimize", "最小化", &TfrmMain::MinimizeActiveChild, false},
        {"PopExit", "退出系统", &TfrmMain::ConfirmExit, true},
    };
    for (const Item& item : items) {
        // The separator flag puts a line before its item, which splits closing, paging, sizing and
        // exit into groups.
        if (item.separator) PopupMenu1->addSeparator();
        QAction* action = PopupMenu1->addAction(Utf8(item.caption));
        action->setObjectName(Utf8(item.name));
        const auto run = item.run;
        connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
    }
    PagC->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click position is local to PagC and is mapped to global coordinates for popup.
    connect(PagC, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(PagC->mapToGlobal(at)); });
}

void TfrmMain::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    // A width of 0 or less leaves the pane without a minimum width, so it sizes to its text.
    auto pane = [bar](const char* name, int width) {
        auto* label = new QLabel;
        label->setObjectName(Utf8(name));
        if (width > 0) label->setMinimumWidth(width);
        bar->addWidget(label);
        return label;
    };
    StatusUser = pane("StatusUser", 180);
    // The business date with its own weekday; the clock apart, under its own label.
    StatusXTTime = pane("StatusXTTime", 0);
    StatusXTTime->setText(QStringLiteral("业务日期："));
    SPTime = pane("SPTime", 96);
    StatusWeek = pane("StatusWeek", 72);
    StatusClock = pane("StatusClock", 0);
    StatusClock->setText(QStringLiteral("当前时间："));
    RzClockStatus1 = pane("RzClockStatus1", 80);
    // The stretching filler pushes all the panes to the left end of the bar.
    auto* filler = new QWidget;
    bar->addWidget(filler, 1);

    clock_ = new QTimer(this);
    auto tick = [this] {
        RzClockStatus1->setText(QTime::currentTime().toString(QStringLiteral("h:mm:ss")));
    };
    connect(clock_, &QTimer::timeout, this, tick);
    // The first tick runs at once, so the clock pane is not blank for the first second.
    tick();
    clock_->start(1000);
    // A read repeated after a reconnect succeeds without a box; the user still learns of it.
    if (DM)
        connect(DM, &TDM::Reconnected, this, [this] {
            statusBar()->showMessage(
                QStringLiteral("与应用服务器的连接曾中断，已自动重新连接并登录。"), 15000);
        });
}

void TfrmMain::ShowBusinessDate() {
    // QDate::dayOfWeek gives 1 for Monday through 7 for Sunday, so a Wednesday gives 3, which
    // indexes the third character at 2.
    static const char16_t kWeekdays[] = u"一二三四五六日";
    SPTime->setText(BusinessDate.toString(QStringLiteral("yyyy-MM-dd")));
    // An invalid date returns dayOfWeek 0, which would index -1. The isValid check leaves the
    // weekday blank in that case, and the date text is empty as well.
    StatusWeek->setText(BusinessDate.isValid() ? QStringLiteral(" 星期") +
                                                     QChar(kWeekdays[BusinessDate.dayOfWeek() - 1])
                                               : QString());
}

void TfrmMain::BuildTray() {
    // ETray stays null in that case, which is why closeEvent checks it before hiding it.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return; // no notification area here
    ETray = new QSystemTrayIcon(ProductIcon(), this);
    ETray->setObjectName(QStringLiteral("ETray"));
    ETray->setToolTip(QStringLiteral("远驰车辆管理系统"));
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("显示主窗口"), this, [this] {
        // A minimized window comes back maximized. Otherwise it is only raised and activated,
        // keeping its current size.
        if (isMinimized()) showMaximized();
        raise();
        activateWindow();
    });
    menu->addSeparator();
    menu->addAction(QStringLiteral("退出系统"), this, &TfrmMain::ConfirmExit);
    ETray->setContextMenu(menu);
    connect(ETray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Only a single click and a double click restore the window. A context click is left to
        // the tray menu.
        if (r != QSystemTrayIcon::Trigger && r != QSystemTrayIcon::DoubleClick) return;
        if (isMinimized()) showMaximized();
        raise();
        activateWindow();
    });
    ETray->show();
}

void TfrmMain::ApplyStyle() {
    setStyleSheet(QString::fromUtf8(kStyle));
}

// ---- authority ---------------------------------------------------------------------------

void TfrmMain::ApplyAuthority(const QString& authItems, bool skipFilter) {
    // Rebuilds the whole visibility vector from the table, then pushes it to every widget in one
    // pass.
    visible_ = VisibleRows(MenuTable(), authItems, skipFilter);
    ApplyVisibility();
}

void TfrmMain::ApplyVisibility() {
    for (std::size_t i = 0; i < visible_.size(); ++i) {
        if (actions_[i]) actions_[i]->setVisible(visible_[i]);
        // The separator in front of an item follows that item, so a hidden entry leaves no stray
        // line behind.
        if (separators_[i]) separators_[i]->setVisible(visible_[i]);
        if (navButtons_[i]) navButtons_[i]->setVisible(visible_[i]);
        // A panel shows only when its group is visible and checked. Hiding a group therefore hides
        // all its items, and showing the group again restores the open or folded state it had.
        if (navPanels_[i]) navPanels_[i]->setVisible(visible_[i] && navButtons_[i]->isChecked());
    }
}

bool TfrmMain::EntryVisible(const QString& name) const {
    const int row = RowOf(name);
    // An unknown name gives false without consulting IsReachable.
    return row >= 0 && IsReachable(MenuTable(), visible_, static_cast<std::size_t>(row));
}

QAction* TfrmMain::MenuAction(const QString& name) const {
    const int row = RowOf(name);
    // Gives null both for an unknown name and for a row that has no menu action, such as a
    // navigation row.
    return row < 0 ? nullptr : actions_[static_cast<std::size_t>(row)];
}

QToolButton* TfrmMain::NavButton(const QString& name) const {
    const int row = RowOf(name);
    return row < 0 ? nullptr : navButtons_[static_cast<std::size_t>(row)];
}

// Only OpenPage and OpenModal rows are checked. A row counts as installed when a factory exists
// and its kind matches, a page factory for OpenPage and any other kind for OpenModal. For example,
// an OpenModal row whose factory is a Page gives (true)==(false), so it is disabled with
// kNotInstalled. FormShow calls this again, so the state reflects screens registered after
// construction.
void TfrmMain::UpdateInstalledCommands() {
    const auto table = MenuTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const MenuEntry& e = table[i];
        if (e.action != MenuAction::OpenPage && e.action != MenuAction::OpenModal) continue;
        const ScreenFactory* factory = ScreenRegistry::Instance().Factory(e.screenText());
        const bool installed =
            factory && (factory->kind == ScreenKind::Page) == (e.action == MenuAction::OpenPage);
        const QString tip = installed ? QString() : kNotInstalled;
        if (QAction* a = actions_[i]) {
            a->setEnabled(installed);
            // An installed action keeps its caption as its tooltip, while an installed navigation
            // button gets an empty tip.
            a->setToolTip(installed ? e.captionText() : tip);
            a->setStatusTip(tip);
        }
        if (QToolButton* b = navButtons_[i]) {
            b->setEnabled(installed);
            b->setToolTip(tip);
        }
    }
}

bool TfrmMain::Granted(const MenuEntry& entry) {
    // A row with an empty code is allowed without asking HasAuth.
    if (!*entry.code) return true;
    const int answer = HasAuth(LoginUserID.trimmed(), entry.codeText());
    // Answers 0 and -1 refuse, and any other value grants. For example, an answer of 1 returns
    // true with no message.
    if (answer != 0 && answer != -1) return true;
    ShowMessage(this, {QMessageBox::Information, QStringLiteral("提示"), RefusalText(entry),
                       QMessageBox::Ok});
    return false;
}

// ---- commands ----------------------------------------------------------------------------

void TfrmMain::RunCommand(const QString& name) {
    // Names not found in the table are ignored without any message.
    if (const MenuEntry* entry = FindMenuEntry(name)) Guarded(this, [&] { RunEntry(*entry); });
}

void TfrmMain::RunEntry(const MenuEntry& entry) {
    ScreenRegistry& registry = ScreenRegistry::Instance();
    switch (entry.action) {
    case MenuAction::None:
        return;
    case MenuAction::OpenPage:
        // Registration is checked before authority, so a screen that is not installed returns
        // quietly without a refusal box. Every action other than OpenPage and OpenModal runs
        // without an authority check.
        if (!registry.IsRegistered(entry.screenText()) || !Granted(entry)) return;
        registry.OpenPage(entry.screenText(), *this, entry.has(InitialLoad));
        return;
    case MenuAction::OpenModal:
        if (!registry.IsRegistered(entry.screenText()) || !Granted(entry)) return;
        registry.ExecModal(entry.screenText(), this);
        return;
    case MenuAction::ChangePassword:
        ChangePassword();
        return;
    case MenuAction::HostSettings: {
        TfrmConnectSet dialog(this);
        dialog.exec();
        return;
    }
    case MenuAction::Calculator:
        StartCalculator();
        return;
    case MenuAction::TextEditor:
        StartTextEditor();
        return;
    case MenuAction::About: {
        TFrAbout about(this);
        about.exec();
        return;
    }
    case MenuAction::Help:
        ShowHelpTopic(QStringLiteral("欢迎"));
        return;
    case MenuAction::Exit:
        ConfirmExit();
        return;
    }
}

void TfrmMain::NavItemClick(const QString& caption) {
    const QString wanted = caption.trimmed();
    // This caption goes straight to ConfirmExit without searching the table.
    if (wanted == QStringLiteral("退出")) {
        ConfirmExit();
        return;
    }
    // Only NavItem rows are compared, on trimmed captions, and the first match runs. An unmatched
    // caption does nothing.
    for (const MenuEntry& e : MenuTable()) {
        if (e.kind == MenuKind::NavItem && e.captionText().trimmed() == wanted) {
            Guarded(this, [&] { RunEntry(e); });
            return;
        }
    }
}

void TfrmMain::ChangePassword() {
    TfrmChangePWD dialog(this);
    dialog.exec();
}

void TfrmMain::StartCalculator() {
    // The programs are tried in list order. The message appears only when none of them could be
    // started.
    if (!StartFirstFound({"gnome-calculator", "kcalc", "mate-calc", "galculator", "qalculate-qt",
                          "qalculate-gtk", "speedcrunch", "xcalc"}))
        ShowInfo(this, QStringLiteral("没有找到计算器程序,请先在桌面系统中安装计算器!"));
}

void TfrmMain::StartTextEditor() {
    if (!StartFirstFound({"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "pluma",
                          "xed", "featherpad", "leafpad", "geany"}))
        ShowInfo(this, QStringLiteral("没有找到文本编辑器,请先在桌面系统中安装文本编辑器!"));
}

void TfrmMain::ConfirmExit() {
    const auto answer = ShowMessage(this, {QMessageBox::Question, QStringLiteral("确认"),
                                           QStringLiteral("请确认是否退出系统"),
                                           QMessageBox::Yes | QMessageBox::No});
    if (answer != QMessageBox::Yes) return;
    // Setting the flag lets closeEvent accept without asking a second time.
    exitConfirmed_ = true;
    close();
}

void TfrmMain::Relogin() {
    const auto answer = ShowMessage(this, {QMessageBox::Information, QStringLiteral("提示"),
                                           QStringLiteral("你是否要重新登录系统?"),
                                           QMessageBox::Ok | QMessageBox::Cancel});
    if (answer != QMessageBox::Ok) return;
    // RestartProgram is called before the window closes. The flag then suppresses the exit prompt
    // that closeEvent would otherwise show.
    RestartProgram();
    exitConfirmed_ = true;
    close();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // A close that does not come from ConfirmExit or Relogin, such as the title-bar button, asks
    // here. Declining ignores the event, so the window stays open.
    if (!exitConfirmed_) {
        const auto answer = ShowMessage(this, {QMessageBox::Question, QStringLiteral("确认"),
                                               QStringLiteral("请确认是否退出系统"),
                                               QMessageBox::Yes | QMessageBox::No});
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        exitConfirmed_ = true;
    }
    event->accept();
    if (ETray) ETray->hide();
    // Closing the frame ends the program, whatever other windows (help) are open.
    if (THelpWindow* help = OpenHelpWindow()) help->close();
    // Ends the event loop directly rather than waiting for the last window to close.
    QCoreApplication::quit();
}

// ---- show sequence -----------------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // FormShow runs for shows the program causes, not for those the window system reports.
    if (!event->spontaneous()) FormShow();
}

// Any exception, including the one thrown when DM is null, skips every remaining step and shows
// only the generic message. For example, a failed authority query leaves the captions unset and
// opens no start pages.
void TfrmMain::FormShow() {
    UpdateInstalledCommands();
    try {
        if (!DM) throw std::runtime_error("no data module");
        // 1. Authority filter; the administrator sees everything the window defines.
        const QString user = LoginUserID.trimmed();
        // Every other user costs one query. The authority string is the first cell of the result,
        // and an empty result applies an empty string with filtering on.
        if (user != QStringLiteral("1000")) {
            ClientDataset items;
            DM->QueryData(QStringLiteral("prTAuthItems '%1'").arg(Quoted(user)), items);
            ApplyAuthority(items.rowCount() > 0 && items.columnCount() > 0 ? items.text(0, 0)
                                                                           : QString(),
                           false);
        } else {
            ApplyAuthority({}, true);
        }
        // 2.-5. Header, status panes, caption.
        StatusUser->setText(QStringLiteral(" 操作员：") + LoginUserName);
        lUserName->setText(LoginUserName);
        setWindowTitle(baseCaption_ + QStringLiteral("  版本：") + ClientVersion());
        ShowBusinessDate();
        // 6. Printer set-up.
        PrintSetup.FilePath = HomePath(QString::fromUtf16(kReportFileFolder)) + QLatin1Char('/');
        PrintSetup.RepPath = HomePath(QString::fromUtf16(kReportFolder)) + QLatin1Char('/');
        PrintSetup.ZDR = LoginUserName;
        PrintSetup.CompanyAdd = false;
        // The company name comes from the config ini and is trimmed before it is stored.
        SysParams.Company = QString::fromStdString(ReadIni(HomeFile(QString::fromUtf16(kConfigIni)),
                                                           "使用单位", "名称"))
                                .trimmed();
        PrintSetup.Company = SysParams.Company;
        // The printer receives the same values that were just placed in PrintSetup.
        TQkPrint& printer = QkPrint1();
        printer.FilePath = PrintSetup.FilePath;
        printer.RepPath = PrintSetup.RepPath;
        printer.ZDR = PrintSetup.ZDR;
        printer.CompanyAdd = PrintSetup.CompanyAdd;
        printer.Company = PrintSetup.Company;
        // 7. System parameters, by column name.
        LoadSystemParameters();
        // 8. Repair registration and pick-up as one screen unless the settings say otherwise.
        SysParams.Repair =
            TextToBool(QString::fromStdString(ReadIni(HomeFile(QString::fromUtf16(kClientSetIni)),
                                                      "Mode", "Repair", "True")),
                       true);
        // 9.-10. The status board and the expiry reminders.
        OpenPageAtStart(QStringLiteral("navDH"));
        if (SysParams.SysCGTX) OpenPageAtStart(QStringLiteral("navDQTX"));
    } catch (...) {
        ShowMessage(this, {QMessageBox::Information, QStringLiteral("提示"),
                           QStringLiteral("其它错误!"), QMessageBox::Ok});
    }
}

void TfrmMain::LoadSystemParameters() {
    ClientDataset set;
    DM->QueryData(QStringLiteral("select SysCGKey,SysCGTX,SysCGPrint,SysTXDay,SysBYDay,"
                                 "SysRefresh from TSysSet"),
                  set);
    // An empty TSysSet leaves SysParams as it was, and only the first row is ever read.
    if (set.rowCount() == 0) return;
    SysParams.SysCGKey = set.boolValue(0, u"SysCGKey");
    SysParams.SysCGTX = set.boolValue(0, u"SysCGTX");
    SysParams.SysCGPrint = set.boolValue(0, u"SysCGPrint");
    SysParams.SysTXDay = static_cast<int>(set.intValue(0, u"SysTXDay"));
    SysParams.SysBYDay = static_cast<int>(set.intValue(0, u"SysBYDay"));
    SysParams.SysRefresh = static_cast<int>(set.intValue(0, u"SysRefresh"));
}

void TfrmMain::OpenPageAtStart(const QString& entryName) {
    const MenuEntry* entry = FindMenuEntry(entryName);
    ScreenRegistry& registry = ScreenRegistry::Instance();
    if (!entry || !registry.IsRegistered(entry->screenText())) return;
    const int answer = HasAuth(LoginUserID.trimmed(), entry->codeText());
    // Unlike Granted, a refusal here is silent. An unknown entry or an unregistered screen also
    // returns without opening anything.
    if (answer == 0 || answer == -1) return; // not held: nothing opens, nothing is said
    registry.OpenPage(entry->screenText(), *this, entry->has(InitialLoad));
}

// ---- pages -------------------------------------------------------------------------------

QMdiSubWindow* TfrmMain::ChildOf(QWidget* screen) {
    // The walk starts with the screen itself, so a subwindow passed in returns itself. A screen
    // outside the workspace gives null.
    for (QWidget* w = screen; w; w = w->parentWidget())
        if (auto* child = qobject_cast<QMdiSubWindow*>(w)) return child;
    return nullptr;
}

QMdiSubWindow* TfrmMain::CurrentChild() const {
    return MdiArea->currentSubWindow();
}

void TfrmMain::AddScreen(QWidget* screen) {
    QMdiSubWindow* child = MdiArea->addSubWindow(screen);
    // With this attribute, closing the child deletes it, which later fires the destroyed
    // connection below.
    child->setAttribute(Qt::WA_DeleteOnClose);
    // A screen that set its own icon keeps it, and all others get the product icon.
    if (!screen->testAttribute(Qt::WA_SetWindowIcon)) child->setWindowIcon(ProductIcon());
    // The pointer is kept as an integer because destroyed fires after the object has stopped being
    // a QMdiSubWindow. The same integer is stored as the tab's data in AddScreenPage.
    const auto id = reinterpret_cast<quintptr>(child);
    connect(child, &QObject::destroyed, this, [this, id] { ChildDestroyed(id); });
    // The filter is what lets eventFilter see the Hide event when the child is closed.
    child->installEventFilter(this);
    AddScreenPage(screen);
}

void TfrmMain::ShowScreen(QWidget* screen) {
    QMdiSubWindow* child = ChildOf(screen);
    // A screen outside the workspace is simply shown as its own window.
    if (!child) {
        screen->show();
        return;
    }
    child->showMaximized();
    MdiArea->setActiveSubWindow(child);
    screen->show();
    screen->setFocus();
}

// Returns false only for null and true in every other case. A minimized child is restored to
// normal size here, whereas PageChanged maximizes it.
bool TfrmMain::ActivateOpenScreen(QWidget* screen) {
    if (!screen) return false;
    QMdiSubWindow* child = ChildOf(screen);
    if (!child) {
        screen->show();
        screen->raise();
        screen->activateWindow();
        return true;
    }
    if (child->isMinimized())
        child->showNormal();
    else
        child->show();
    screen->show();
    MdiArea->setActiveSubWindow(child);
    child->raise();
    screen->setFocus();
    return true;
}

void TfrmMain::AddScreenPage(QWidget* screen) {
    try {
        // Blocking stops currentChanged from reaching PageChanged while the new tab is added and
        // selected.
        const QSignalBlocker quiet(PagC);
        // The tab text is the title at this moment. PageChanged and SelectScreenPage later match
        // tabs and subwindows by this text.
        const int index = PagC->addTab(screen->windowTitle());
        if (QMdiSubWindow* child = ChildOf(screen))
            PagC->setTabData(index, QVariant::fromValue(reinterpret_cast<quintptr>(child)));
        PagC->setCurrentIndex(index);
    } catch (...) {
        // A page that cannot be made leaves the screen without a tab.
    }
}

void TfrmMain::SelectScreenPage(QWidget* screen) {
    if (!screen) return;
    const QString caption = screen->windowTitle();
    // The first tab with the same title is selected, with signals blocked so that PageChanged does
    // not reactivate a subwindow.
    for (int i = 0; i < PagC->count(); ++i) {
        if (PagC->tabText(i) == caption) {
            const QSignalBlocker quiet(PagC);
            PagC->setCurrentIndex(i);
            return;
        }
    }
}

void TfrmMain::RemoveCurrentPage() {
    // An empty strip has index -1, and nothing is removed.
    if (PagC->currentIndex() >= 0) PagC->removeTab(PagC->currentIndex());
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // A closed child leaves the workspace at once but is deleted later: its tab and its
    // registry reference go now, so that the next command makes a new screen.
    if (event->type() == QEvent::Hide) {
        auto* child = qobject_cast<QMdiSubWindow*>(watched);
        // Only a child already gone from the subwindow list counts as closed. The Hide of a child
        // still in the list is ignored.
        if (child && !MdiArea->subWindowList().contains(child)) ChildClosed(child);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::ChildClosed(QMdiSubWindow* window) {
    // The registry drops the screen first, then the tab is removed by pointer. When destroyed
    // fires later, ChildDestroyed finds no tab and does nothing.
    ScreenRegistry::Instance().Forget(window->widget());
    ChildDestroyed(reinterpret_cast<quintptr>(window));
}

void TfrmMain::ChildDestroyed(quintptr window) {
    for (int i = 0; i < PagC->count(); ++i) {
        // The first tab whose data equals the pointer is removed. If none matches, nothing
        // happens.
        if (PagC->tabData(i).value<quintptr>() == window) {
            PagC->removeTab(i);
            return;
        }
    }
}

void TfrmMain::PageChanged(int index) {
    // An index of -1, sent when the last tab is removed, is ignored. The flag ends the loop in
    // which activating a child would reselect its tab.
    if (index < 0 || syncingPages_) return;
    const QString caption = PagC->tabText(index);
    for (QMdiSubWindow* child : MdiArea->subWindowList()) {
        if (child->windowTitle() != caption) continue;
        syncingPages_ = true;
        // A minimized child comes back maximized before it is activated.
        if (child->isMinimized()) child->showMaximized();
        MdiArea->setActiveSubWindow(child);
        syncingPages_ = false;
        return;
    }
}

void TfrmMain::ChildActivated(QMdiSubWindow* window) {
    // The window is null when the workspace loses its active child, and the tabs are left
    // unchanged.
    if (window && !syncingPages_) SelectScreenPage(window->widget());
}

void TfrmMain::CloseActivePage() {
    if (QMdiSubWindow* child = CurrentChild()) child->close();
}

void TfrmMain::CloseAllPages() {
    // Counts down from the number of subwindows. For example, with three children, i runs 2, 1, 0,
    // and each close removes a tab, so the tab count shrinks in step with i.
    for (int i = static_cast<int>(MdiArea->subWindowList().size()) - 1; i >= 0; --i) {
        if (i < PagC->count()) {
            PagC->setCurrentIndex(i);
            // setCurrentIndex sends no signal when the index does not change, so activation is
            // driven by this direct call.
            PageChanged(i); // also when the page was already the current one
        }
        CloseActivePage();
    }
}

void TfrmMain::PriorPage() {
    // Stops at the first tab. With three tabs and the current one at 0, nothing happens.
    if (PagC->count() > 0 && PagC->currentIndex() > 0)
        PagC->setCurrentIndex(PagC->currentIndex() - 1);
}

void TfrmMain::NextPage() {
    // Stops at the last tab. With three tabs and the current one at 2, nothing happens.
    if (PagC->count() > 0 && PagC->currentIndex() < PagC->count() - 1)
        PagC->setCurrentIndex(PagC->currentIndex() + 1);
}

void TfrmMain::RestoreActiveChild() {
    if (QMdiSubWindow* child = CurrentChild()) child->showNormal();
}

void TfrmMain::MaximizeActiveChild() {
    if (QMdiSubWindow* child = CurrentChild()) child->showMaximized();
}

void TfrmMain::MinimizeActiveChild() {
    if (QMdiSubWindow* child = CurrentChild()) child->showMinimized();
}

void ShowMainWindow() {
    // A new window is built on the first call or after the last one was deleted on close.
    // Otherwise the same window is shown maximized again.
    if (!frmMain) {
        frmMain = new TfrmMain;
        frmMain->setAttribute(Qt::WA_DeleteOnClose);
    }
    frmMain->showMaximized();
}

} // namespace fleet::client
