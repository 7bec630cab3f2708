/*
 * Keeps the screen factories by form name, together with a guarded pointer to the one open
 * instance of each page screen. Factory treats an entry without create as missing, so
 * IsRegistered, OpenPage and ExecModal all reject it. OpenPage reuses an open page through the
 * host or creates, records and adds a new one; then it runs beforeShow and shows it. ExecModal
 * creates, runs and frees a dialog per call.
 */
#include "ScreenRegistry.h"

#include <QDialog>

namespace fleet::client {

ScreenRegistry& ScreenRegistry::Instance() {
    static ScreenRegistry registry;
    return registry;
}

void ScreenRegistry::Register(const QString& formName, ScreenFactory factory) {
    factories_[formName] = std::move(factory);
}

void ScreenRegistry::Unregister(const QString& formName) {
    factories_.erase(formName);
}

bool ScreenRegistry::IsRegistered(const QString& formName) const {
    return Factory(formName) != nullptr;
}

const ScreenFactory* ScreenRegistry::Factory(const QString& formName) const {
    const auto it = factories_.find(formName);
    // A factory registered without create counts as unregistered.
    return it == factories_.end() || !it->second.create ? nullptr : &it->second;
}

QWidget* ScreenRegistry::OpenScreen(const QString& formName) const {
    const auto it = open_.find(formName);
    return it == open_.end() ? nullptr : it->second.data();
}

void ScreenRegistry::Forget(QWidget* screen) {
    // Removes every entry that points at the screen.
    for (auto it = open_.begin(); it != open_.end();) {
        if (it->second == screen)
            it = open_.erase(it);
        else
            ++it;
    }
}

QList<QWidget*> ScreenRegistry::OpenScreens() const {
    QList<QWidget*> screens;
    for (const auto& [name, screen] : open_)
        if (screen) screens.append(screen.data());
    return screens;
}

QWidget* ScreenRegistry::OpenPage(const QString& formName, ScreenHost& host, bool initialLoad) {
    const ScreenFactory* factory = Factory(formName);
    if (!factory || factory->kind != ScreenKind::Page) return nullptr;

    QWidget* screen = OpenScreen(formName);
    // The host answers false for null, which covers both a form never opened and one whose
    // QPointer was cleared when its screen was destroyed.
    if (!host.ActivateOpenScreen(screen)) {
        screen = factory->create(nullptr);
        if (!screen) return nullptr;
        open_[formName] = screen;
        host.AddScreen(screen);
        if (initialLoad && factory->refreshList) factory->refreshList(screen, {}, {});
        if (factory->afterCreate) factory->afterCreate(screen);
    }
    if (factory->beforeShow) factory->beforeShow(screen);
    host.ShowScreen(screen);
    return screen;
}

int ScreenRegistry::ExecModal(const QString& formName, QWidget* parent) {
    const ScreenFactory* factory = Factory(formName);
    if (!factory || factory->kind != ScreenKind::Modal) return -1;
    // A dialog that deletes itself on close must not be deleted twice.
    struct Free {
        QPointer<QWidget> widget;
        // The QPointer becomes null when the dialog deletes itself, so this delete then does
        // nothing; it also frees a created widget that is not a QDialog.
        ~Free() { delete widget.data(); }
    } owned{factory->create(parent)};
    auto* dialog = qobject_cast<QDialog*>(owned.widget.data());
    return dialog ? dialog->exec() : -1;
}

void RegisterScreen(const QString& formName, ScreenFactory factory) {
    ScreenRegistry::Instance().Register(formName, std::move(factory));
}

} // namespace fleet::client
