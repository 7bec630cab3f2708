#pragma once
// Online help of the client: the pages installed with it, shown by the viewer of
// platform/help; screens ask for their own caption.

#include "HelpViewer.h"

#include <QString>

namespace fleet::client {

using help::HelpIndex;
using help::HelpTopic;
using help::OpenHelpWindow;
using help::THelpWindow;

/// The folder of the installed help pages: the one set by `SetHelpFolder`, else
/// $FLEETCLIENT_HELP, else "help" beside the program, else <prefix>/share/fleetclient/help,
/// else the first "fleetclient/help" of the XDG data folders, else (for a program run from
/// its build tree) the source tree's "packaging/help". Empty when none exists.
QString HelpFolder();
/// Points the help at a folder for the rest of the run (an empty text restores the search).
void SetHelpFolder(const QString& folder);

/// `ShowHelpTopic`: opens (or raises) the help window on the keyword's page. Without an
/// installed help folder it says so in a message box.
void ShowHelpTopic(const QString& keyword);

} // namespace fleet::client
