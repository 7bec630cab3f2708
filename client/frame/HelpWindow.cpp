#include "HelpWindow.h"

#include "ClientHome.h"
#include "UnDM.h"

namespace fleet::client {

namespace {

QString helpFolderOverride;

} // namespace

QString HelpFolder() {
    if (!helpFolderOverride.isEmpty()) return help::FirstHelpFolder({helpFolderOverride});
#ifdef FLEET_SOURCE_DIR
    // A program run from its build tree reads the pages of its source tree.
    const QString sourceTree = QStringLiteral(FLEET_SOURCE_DIR);
#else
    const QString sourceTree;
#endif
    return help::ProgramHelpFolder(QStringLiteral("fleetclient"), ProgramFolder(), sourceTree);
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
