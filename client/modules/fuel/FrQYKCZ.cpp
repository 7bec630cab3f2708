/*
 * Opens a card's usage-record report and queries it for the given card number. If the parent's
 * window is a `ScreenHost` and the registry returns a `TFrQYKCZ` page, that page is used.
 * Otherwise a modal window holds a fresh screen. Both paths run the same load step.
 */
#include "FrQYKCZ.h"

#include "DateEdit.h"
#include "LookupEdit.h"
#include "ScreenRegistry.h"

#include <QDialog>
#include <QVBoxLayout>

namespace fleet::client {

void ShowCardRecord(QWidget* parent, const QString& number) {
    // Captures number by reference; each call happens before the function returns.
    auto load = [&](TFrQYKCZ* screen) {
        screen->Lookup(QStringLiteral("EYKH"))->setText(number);
        // The card's whole history up to the end of the shown period.
        screen->EBedt->clear();
        screen->SbQueryClick();
    };
    if (auto* host = dynamic_cast<ScreenHost*>(parent->window())) {
        if (auto* screen = qobject_cast<TFrQYKCZ*>(
                ScreenRegistry::Instance().OpenPage(QStringLiteral("TFrQYKCZ"), *host, false))) {
            load(screen);
            return;
        }
    }
    // The window lives on the stack; exec blocks until it closes, and the screen, its child, goes
    // with it.
    QDialog window(parent);
    window.setWindowTitle(QStringLiteral("油卡使用记录"));
    window.resize(1000, 600);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* screen = new TFrQYKCZ(&window);
    layout->addWidget(screen);
    load(screen);
    window.exec();
}

} // namespace fleet::client
