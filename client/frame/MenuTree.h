#pragma once
// The main window's menu bar and navigation bar as one table: every submenu, command,
// navigation group and navigation item, with its caption, authority code, parent and what
// it runs. The window builds its menus from the table and the authority filter reads the
// captions of every row, also of the rows that no menu shows.

#include <QString>
#include <QStringView>

#include <span>
#include <vector>

namespace fleet::client {

/// What a row of the menu table is.
enum class MenuKind {
    Submenu, // a menu on the bar (or an empty submenu the bar owns but shows nowhere)
    Command, // a menu command; on the bar itself when its parent is ""
    NavGroup,
    NavItem,
};

/// What a command or navigation item does when chosen.
enum class MenuAction {
    None,           // nothing (submenus, groups, entries without a command)
    OpenPage,       // the screen `screen` as a page of the frame
    OpenModal,      // the dialog `screen`, modal
    ChangePassword, // TfrmChangePWD, modal
    HostSettings,   // TfrmConnectSet, modal
    Calculator,     // the desktop's calculator
    TextEditor,     // the desktop's text editor
    About,          // TFrAbout, modal
    Help,           // ShowHelpTopic("欢迎")
    Exit,           // exit confirmation
};

/// Flags of a row.
enum MenuFlag : unsigned {
    SeparatorBefore = 1u << 0, // a separator line before the item
    NeverVisible = 1u << 1,    // the window definition hides it for every user
    Unlinked = 1u << 2,        // owned by the bar or the navigation, linked into no menu/group
    InitialLoad = 1u << 3,     // a new page loads its list with an empty keyword
    AlwaysVisible = 1u << 4,   // shown whatever the authority list says
    Expanded = 1u << 5,        // a navigation group that starts expanded
    FullWidthRefusal = 1u << 6 // the refusal text uses full-width commas
};

/// One row of the menu table. Texts are UTF-8.
struct MenuEntry {
    MenuKind kind;
    const char* name;    // unique object name of the item
    const char* caption; // the text shown and tested against the authority list
    const char* parent;  // name of the submenu or navigation group; "" = top level
    const char* code;    // authority code asked before the command runs; "" = none
    MenuAction action;
    const char* screen;   // form name (screen registry key) of OpenPage / OpenModal
    const char* shortcut; // key sequence in portable text; "" = none
    unsigned flags;

    bool has(MenuFlag flag) const { return (flags & flag) != 0; }
    QString captionText() const { return QString::fromUtf8(caption); }
    QString nameText() const { return QString::fromUtf8(name); }
    QString codeText() const { return QString::fromUtf8(code); }
    QString screenText() const { return QString::fromUtf8(screen); }
    bool isMenuBarItem() const { return kind == MenuKind::Submenu || kind == MenuKind::Command; }
};

/// The whole table: the bar's items in bar order (each submenu followed by its commands),
/// then the navigation groups with their items, then the entries linked nowhere.
std::span<const MenuEntry> MenuTable();

/// The row of that object name; nullptr when there is none.
const MenuEntry* FindMenuEntry(QStringView name);

/// The refusal text shown when the server denies a command's code.
QString RefusalText(const MenuEntry& entry);

/// The authority list test of one caption: the trimmed caption followed by "#" occurs
/// anywhere in the list (a plain substring test, as the list is a run of "caption#").
bool AuthorityListNames(const QString& authItems, const QString& caption);

/// Which rows the authority filter leaves visible for a list (index-aligned with `table`).
/// `skipFilter` is true for the user "1000": only the never-visible rows are hidden then.
/// A row's own state only; whether its parent is shown is `IsReachable`'s business.
std::vector<bool> VisibleRows(std::span<const MenuEntry> table, const QString& authItems,
                              bool skipFilter);

/// True when the row can be seen: it is visible, linked, and so is every parent.
bool IsReachable(std::span<const MenuEntry> table, const std::vector<bool>& visible,
                 std::size_t row);

} // namespace fleet::client
