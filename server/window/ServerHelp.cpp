#include "ServerHelp.h"

#include "HelpViewer.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QShortcut>
#include <QStandardPaths>
#include <QWidget>

namespace fleet::window {

QString ServerHelpFolder() {
    QStringList candidates;
    const QString env = qEnvironmentVariable("FLEETSERVER_HELP");
    if (!env.isEmpty()) candidates << env;
    const QString program = QCoreApplication::applicationDirPath();
    candidates << program + QStringLiteral("/help")
               << program + QStringLiteral("/../share/fleetserver/help");
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        candidates << data + QStringLiteral("/fleetserver/help");
#ifdef FLEET_SOURCE_DIR
    // A program run from its build tree reads the pages of its source tree.
    candidates << QStringLiteral(FLEET_SOURCE_DIR "/packaging/help");
#endif
    return help::FirstHelpFolder(candidates);
}

void ShowServerHelp(const QString& topic, QWidget* parent) {
    const QString folder = ServerHelpFolder();
    if (folder.isEmpty()) {
        QMessageBox::information(parent, QStringLiteral("提示"),
                                 QStringLiteral("没有找到帮助文件,请检查服务器的安装!"));
        return;
    }
    help::ShowHelpWindow(folder, QStringLiteral("远驰应用服务器 - 联机帮助"), topic);
}

QShortcut* BindHelpKey(QWidget* window, const QString& topic) {
    window->setProperty("helpTopic", topic);
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window,
                     [window, topic] { ShowServerHelp(topic, window); });
    return key;
}

} // namespace fleet::window
