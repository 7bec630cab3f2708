#pragma once
// The client's frame window `TfrmMain`: menu bar, navigation bar, header, page-tab strip over
// the child windows of the screens, status bar and notification-area icon. It filters the
// menus by the user's authority and opens every screen through the screen registry.

#include "ScreenRegistry.h"
#include "Session.h"

#include <QDate>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <vector>

QT_BEGIN_NAMESPACE
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QSystemTrayIcon;
class QTabBar;
class QTimer;
class QToolButton;
QT_END_NAMESPACE

namespace fleet::client {

struct MenuEntry;

/// Text to Boolean as the client's settings use it: "True"/"False" in any case, numbers
/// (0 false), anything else `fallback`.
bool TextToBool(const QString& text, bool fallback);

/// The frame window. One instance, `frmMain`, from the end of login to the end of the run.
class TfrmMain : public QMainWindow, public ScreenHost {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // ---- window parts ----
    QMenuBar* BarManager = nullptr;
    QWidget* dxLeftBar = nullptr;
    QLabel* lUserName = nullptr;
    QTabBar* PagC = nullptr;
    QMdiArea* MdiArea = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QLabel* StatusUser = nullptr;
    QLabel* StatusXTTime = nullptr;
    QLabel* SPTime = nullptr;
    QLabel* StatusClock = nullptr; // "当前时间：" before the clock
    QLabel* RzClockStatus1 = nullptr;
    QLabel* StatusWeek = nullptr;
    QSystemTrayIcon* ETray = nullptr; // null where the desktop has no notification area

    /// The show sequence: authority filter, status panes, caption, printer set-up, system
    /// parameters, repair mode, and the status board and reminders when the user holds them.
    /// Runs from every show; an error stops it with "其它错误!".
    void FormShow();

    /// Hides the menu and navigation entries the authority list does not name
    /// (`skipFilter` for the user "1000" hides only the never-visible ones).
    void ApplyAuthority(const QString& authItems, bool skipFilter);
    /// True when the entry of that object name can be seen (it and every parent shown).
    bool EntryVisible(const QString& name) const;
    /// The menu action of a bar entry; nullptr for navigation entries and unknown names.
    QAction* MenuAction(const QString& name) const;
    /// The button of a navigation group or item; nullptr when there is none.
    QToolButton* NavButton(const QString& name) const;
    /// Enables the commands whose screens are registered; the others read "module not
    /// installed". Called on construction and on every show.
    void UpdateInstalledCommands();

    /// Runs the command of a menu or navigation entry: authority check, then its action.
    void RunEntry(const MenuEntry& entry);
    /// `RunEntry` by object name (what the menus and the navigation call).
    void RunCommand(const QString& name);
    /// The navigation bar's click handler: dispatches on the item's trimmed caption.
    void NavItemClick(const QString& caption);

    // ---- pages (used by every page screen) ----
    bool ActivateOpenScreen(QWidget* screen) override;
    void AddScreenPage(QWidget* screen);
    void SelectScreenPage(QWidget* screen);
    void RemoveCurrentPage();

    // ---- page strip commands (the tab context menu) ----
    void CloseActivePage();
    void CloseAllPages();
    void PriorPage();
    void NextPage();
    void RestoreActiveChild();
    void MaximizeActiveChild();
    void MinimizeActiveChild();

    /// The password change dialog, modal.
    void ChangePassword();
    /// "请确认是否退出系统": Yes closes the window and ends the program.
    void ConfirmExit();
    /// "你是否要重新登录系统?": OK starts the program again and ends this one.
    void Relogin();
    /// Starts the desktop's calculator or text editor, or says that none is installed.
    void StartCalculator();
    void StartTextEditor();

    // ScreenHost
    void AddScreen(QWidget* screen) override;
    void ShowScreen(QWidget* screen) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildHeader(QWidget* parent);
    void BuildNavigation();
    void BuildPageStrip();
    void BuildStatusBar();
    /// The business date and its own weekday in the status bar.
    void ShowBusinessDate();
    void BuildTray();
    void ApplyStyle();
    void ApplyVisibility();
    void LoadSystemParameters();
    bool Granted(const MenuEntry& entry);
    /// Opens the page of a navigation entry at start when its screen exists and the user
    /// holds its code; says nothing otherwise.
    void OpenPageAtStart(const QString& entryName);
    void PageChanged(int index);
    void ChildActivated(QMdiSubWindow* window);
    void ChildClosed(QMdiSubWindow* window);
    void ChildDestroyed(quintptr window);
    QMdiSubWindow* CurrentChild() const;
    static QMdiSubWindow* ChildOf(QWidget* screen);

    QString baseCaption_;
    std::vector<bool> visible_;
    std::vector<QAction*> actions_;        // index-aligned with MenuTable(); null for nav rows
    std::vector<QAction*> separators_;     // the line before a menu command, when it has one
    std::vector<QToolButton*> navButtons_; // index-aligned; null for bar rows and unlinked
    std::vector<QWidget*> navPanels_;      // item panel of each nav group row
    QTimer* clock_ = nullptr;
    bool syncingPages_ = false;
    bool exitConfirmed_ = false;
};

/// The frame window while it exists.
extern QPointer<TfrmMain> frmMain;

/// Creates the main window when needed and shows it maximized (the start sequence calls it
/// after login and the business date).
void ShowMainWindow();

} // namespace fleet::client
