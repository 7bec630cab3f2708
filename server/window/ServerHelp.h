#pragma once
// F1 in the server window and its dialogs: the page of the window's topic in the help pages
// installed with the server, in the viewer the client uses too.

#include <QString>

class QShortcut;
class QWidget;

namespace fleet::window {

/// The folder of the help pages: $FLEETSERVER_HELP, else "help" beside the program, else
/// <prefix>/share/fleetserver/help, else the first "fleetserver/help" of the XDG data
/// folders, else (for a program run from its build tree) the source tree's packaging/help.
/// Empty when none holds pages.
QString ServerHelpFolder();

/// Opens (or raises) the help window on the topic's page; without pages says so.
void ShowServerHelp(const QString& topic, QWidget* parent = nullptr);

/// F1 in `window` shows the topic's page. The topic is also kept as the property
/// "helpTopic" of the window.
QShortcut* BindHelpKey(QWidget* window, const QString& topic);

} // namespace fleet::window
