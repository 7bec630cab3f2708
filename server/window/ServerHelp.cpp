/*
 * Finds the server's help pages and opens them. ServerHelpFolder passes the program name, the
 * executable's folder and, in builds that define FLEET_SOURCE_DIR, the source tree to
 * help::ProgramHelpFolder. ShowServerHelp opens the viewer on a topic, or says no pages were
 * found. BindHelpKey attaches F1 to a window.
 */
#include "ServerHelp.h"

#include "HelpViewer.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QShortcut>
#include <QWidget>

namespace fleet::window {

QString ServerHelpFolder() {
#ifdef FLEET_SOURCE_DIR
    // A program run from its build tree reads the pages of its source tree.
    const QString sourceTree = QStringLiteral(FLEET_SOURCE_DIR);
#else
    const QString sourceTree;
#endif
    return help::ProgramHelpFolder(QStringLiteral("fleetserver"),
                                   QCoreApplication::applicationDirPath(), sourceTree);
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
    // With WindowShortcut, F1 fires while any widget of this window has focus, not only the window
    // itself.
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window,
                     [window, topic] { ShowServerHelp(topic, window); });
    return key;
}

} // namespace fleet::window
