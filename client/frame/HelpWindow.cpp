#include "HelpWindow.h"

#include "ClientHome.h"
#include "UnDM.h"

#include <QStandardPaths>

namespace fleet::client {

namespace {

QString helpFolderOverride;

} // namespace

QString HelpFolder() {
    if (!helpFolderOverride.isEmpty()) return help::FirstHelpFolder({helpFolderOverride});
    QStringList candidates;
    const QString env = qEnvironmentVariable("FLEETCLIENT_HELP");
    if (!env.isEmpty()) candidates << env;
    const QString program = ProgramFolder();
    candidates << program + QStringLiteral("/help")
               << program + QStringLiteral("/../share/fleetclient/help");
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        candidates << data + QStringLiteral("/fleetclient/help");
#ifdef FLEET_SOURCE_DIR
    // A program run from its build tree reads the pages of its source tree.
    candidates << QStringLiteral(FLEET_SOURCE_DIR "/packaging/help");
#endif
    return help::FirstHelpFolder(candidates);
}

void SetHelpFolder(const QString& folder) {
    helpFolderOverride = folder;
}

void ShowHelpTopic(const QString& keyword) {
    const QString folder = HelpFolder();
    if (folder.isEmpty()) {
        ShowInfo(nullptr, QStringLiteral("没有找到帮助文件,请检查客户端的安装!"));
        return;
    }
    help::ShowHelpWindow(folder, QStringLiteral("远驰车队管理系统 - 联机帮助"), keyword);
}

} // namespace fleet::client
