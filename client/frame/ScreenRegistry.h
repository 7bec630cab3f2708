#pragma once
// The screens the client knows, by form name, and the screens that are open. Screen units
// register a factory for their form name at start-up; a menu command whose form name has
// no factory stays in the menu, disabled ("module not installed").

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>

namespace fleet::client {

/// How a screen is shown.
enum class ScreenKind {
    Page,  // a child window of the frame with its page tab; at most one per form name
    Modal, // a dialog created, shown modally and freed by each command
};

/// What a screen unit registers.
struct ScreenFactory {
    ScreenKind kind = ScreenKind::Page;
    /// Creates the screen (a QDialog for Modal). The caption is the window title.
    std::function<QWidget*(QWidget* parent)> create;
    /// `RefreshList(keyword, id)`: loads the list; the frame calls it with both empty
    /// after creating a page whose command asks for an initial load.
    std::function<void(QWidget* screen, const QString& keyword, const QString& id)> refreshList;
    /// Runs once after a page was created and put into the frame (before it is shown).
    std::function<void(QWidget* screen)> afterCreate;
    /// Runs on every open, new or reused, right before the page is shown.
    std::function<void(QWidget* screen)> beforeShow;
};

/// What the registry needs from the frame window that hosts page screens.
class ScreenHost {
public:
    virtual ~ScreenHost() = default;
    /// Puts a new screen into the frame as a child window and adds its page tab.
    virtual void AddScreen(QWidget* screen) = 0;
    /// Brings an open screen to the front; false for null.
    virtual bool ActivateOpenScreen(QWidget* screen) = 0;
    /// Maximizes the active child window, then shows the screen.
    virtual void ShowScreen(QWidget* screen) = 0;
};

/// Factories by form name and the one open instance of each page screen. The reference of
/// an open screen clears itself when the screen is destroyed.
class ScreenRegistry {
public:
    static ScreenRegistry& Instance();

    /// Registers (or replaces) the factory of a form name.
    void Register(const QString& formName, ScreenFactory factory);
    void Unregister(const QString& formName);
    bool IsRegistered(const QString& formName) const;
    const ScreenFactory* Factory(const QString& formName) const;

    /// The open screen of that form name; nullptr when it is closed.
    QWidget* OpenScreen(const QString& formName) const;
    /// Drops the reference to a screen that closed (it may live on until it is deleted).
    void Forget(QWidget* screen);
    /// Every open page screen, in form-name order.
    QList<QWidget*> OpenScreens() const;

    /// Opens a page screen or, when it is open, activates it: never two of one form name.
    /// A new screen goes into the host, gets its initial load when `initialLoad` is set and
    /// its `afterCreate`; then every open runs `beforeShow` and shows the screen. Answers
    /// the screen, or nullptr when the form name has no page factory or creation failed.
    QWidget* OpenPage(const QString& formName, ScreenHost& host, bool initialLoad);

    /// Creates the modal screen, shows it modally and frees it. Answers the dialog's
    /// result, or -1 when the form name has no modal factory.
    int ExecModal(const QString& formName, QWidget* parent);

private:
    ScreenRegistry() = default;
    std::map<QString, ScreenFactory> factories_;
    std::map<QString, QPointer<QWidget>> open_;
};

/// Shorthand for `ScreenRegistry::Instance().Register`.
void RegisterScreen(const QString& formName, ScreenFactory factory);

} // namespace fleet::client
