#pragma once
// What the Windows server kept in the registry, on a Linux desktop: the entry that starts
// the server at logon is an XDG autostart file, written only when the administrator ticks
// "登录时自动启动"; the product keys ("BuildPath", "ProductName") go to section "Product" of
// fleetserver.ini.

#include <QString>

namespace fleet::window {

/// ~/.config/autostart/fleetserver.desktop (XDG_CONFIG_HOME respected).
QString AutostartPath();
bool AutostartEnabled();
/// Writes the entry starting `program --home home --hidden`, or removes it. Answers false
/// (with the reason in `error`) when the file cannot be written or removed.
bool SetAutostart(bool enabled, const QString& program, const QString& home, QString* error);

/// `WriteProductKey` for "BuildPath" (the program's folder) and "ProductName" (the window's
/// caption): each written only when it differs from the stored value.
void WriteProductKeys(const QString& storePath, const QString& buildPath,
                      const QString& productName);

} // namespace fleet::window
