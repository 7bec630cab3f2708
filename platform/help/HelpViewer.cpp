/*
 * Builds a help index from the HTML pages of one folder and shows it in a single non-modal window.
 * HelpIndex::Load reads each page's title and keywords meta tag into a sorted keyword list and a
 * contents list. THelpWindow fills two list widgets from those lists, stores the page path in each
 * item, and opens that page in a text browser when an item is chosen. ShowHelpWindow creates the
 * window once, keeps it in a guarded pointer, and sends every later keyword request to that same
 * window.
 */
#include "HelpViewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace fleet::help {

namespace {

// The one window of the program. QPointer turns null once the window is deleted on close, so the
// next ShowHelpWindow builds a fresh one.
QPointer<THelpWindow> helpWindow;

const QString kIndexPage = QStringLiteral("index.html");

// An empty string is refused first, because QDir treats an empty path as the current directory.
bool HasPages(const QString& folder) {
    return !folder.isEmpty() &&
           !QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files).isEmpty();
}

/// The content of <meta name="keywords">, "" when the page has none.
QString MetaKeywords(const QString& html) {
    // Works in two steps: it finds the whole keywords meta tag with its attributes in any order,
    // then reads content from inside it. Example: `<meta content="a,b" name="keywords">` yields
    // "a,b". A value containing either kind of quote is cut at that quote.
    static const QRegularExpression meta(
        QStringLiteral("<meta\\s+[^>]*name\\s*=\\s*[\"']keywords[\"'][^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression content(QStringLiteral("content\\s*=\\s*[\"']([^\"']*)[\"']"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch tag = meta.match(html);
    if (!tag.hasMatch()) return {};
    return content.match(tag.captured(0)).captured(1);
}

// The first title with no markup inside it, trimmed; empty when there is none.
QString Title(const QString& html) {
    static const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"),
                                          QRegularExpression::CaseInsensitiveOption);
    return title.match(html).captured(1).trimmed();
}

} // namespace

// Clears all three lists first, so reloading does not add to an earlier load. Unreadable files are
// skipped. Each keyword of a page becomes its own topic. In the pages list, the entry's title
// falls back to the file name when the page has no title.
bool HelpIndex::Load(const QString& folder) {
    topics_.clear();
    pages_.clear();
    indexPage_.clear();
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    // ASCII and full-width commas and semicolons. Example: "欢迎, 简介；帮助" splits into "欢迎", " 简介" and
    // "帮助", and the keywords are trimmed below.
    static const QRegularExpression separators(QStringLiteral("[,，;；]"));
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString html = QString::fromUtf8(file.readAll());
        const QString path = QFileInfo(file).absoluteFilePath();
        const QString title = Title(html);
        // Only the exact, case-sensitive name counts as the index page.
        if (name == kIndexPage) indexPage_ = path;
        pages_.append({title, path, title.isEmpty() ? name : title});
        for (const QString& keyword : MetaKeywords(html).split(separators, Qt::SkipEmptyParts))
            if (!keyword.trimmed().isEmpty()) topics_.append({keyword.trimmed(), path, title});
    }
    // The contents list starts with the index page, then the others in name order.
    std::stable_partition(pages_.begin(), pages_.end(),
                          [this](const HelpTopic& t) { return t.file == indexPage_; });
    // A stable sort keeps equal keywords in file-name order, so Find and the list's first match
    // both lead to the earliest file.
    std::stable_sort(topics_.begin(), topics_.end(), [](const HelpTopic& a, const HelpTopic& b) {
        return a.keyword.localeAwareCompare(b.keyword) < 0;
    });
    return !pages_.isEmpty();
}

// Makes two linear passes. An exact match anywhere wins over a prefix match that sorts earlier.
// Example: with "车辆" and "车辆管理", typing "车" gives "车辆", the first keyword in sorted order that
// starts with it. Blank input finds nothing.
const HelpTopic* HelpIndex::Find(const QString& keyword) const {
    const QString wanted = keyword.trimmed();
    if (wanted.isEmpty()) return nullptr;
    for (const HelpTopic& t : topics_)
        if (t.keyword.compare(wanted, Qt::CaseInsensitive) == 0) return &t;
    for (const HelpTopic& t : topics_)
        if (t.keyword.startsWith(wanted, Qt::CaseInsensitive)) return &t;
    return nullptr;
}

// Candidates are tried in list order, so earlier ones take priority.
QString FirstHelpFolder(const QStringList& candidates) {
    for (const QString& folder : candidates)
        if (HasPages(folder)) return QDir(folder).absolutePath();
    return {};
}

// Example: program "fleetclient" reads FLEETCLIENT_HELP. The candidates are only collected here;
// FirstHelpFolder checks them in the order appended.
QString ProgramHelpFolder(const QString& program, const QString& programFolder,
                          const QString& sourceTree) {
    QStringList candidates;
    const QString env =
        qEnvironmentVariable(qPrintable(program.toUpper() + QStringLiteral("_HELP")));
    if (!env.isEmpty()) candidates << env;
    candidates << programFolder + QStringLiteral("/help")
               << programFolder + QStringLiteral("/../share/") + program + QStringLiteral("/help");
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        candidates << data + QLatin1Char('/') + program + QStringLiteral("/help");
    if (!sourceTree.isEmpty()) candidates << sourceTree + QStringLiteral("/packaging/help");
    return FirstHelpFolder(candidates);
}

// Qt::Window makes this a top-level window even when it has a parent. The result of Load is
// ignored, so an empty folder gives empty lists and a blank browser.
THelpWindow::THelpWindow(const QString& folder, const QString& caption, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("THelpWindow"));
    setWindowTitle(caption);
    resize(860, 600);
    index_.Load(folder);

    // The widgets are created without parents and are reparented when added to the tabs, layouts
    // and splitter.
    tabs_ = new QTabWidget;
    contents_ = new QListWidget;
    for (const HelpTopic& page : index_.Pages()) {
        auto* item = new QListWidgetItem(page.title, contents_);
        item->setData(Qt::UserRole, page.file);
    }
    tabs_->addTab(contents_, QStringLiteral("目录"));

    auto* indexPane = new QWidget;
    auto* indexLayout = new QVBoxLayout(indexPane);
    indexLayout->setContentsMargins(4, 4, 4, 4);
    indexLayout->addWidget(new QLabel(QStringLiteral("键入要查找的关键字:")));
    keywordEdit_ = new QLineEdit;
    keywordEdit_->setClearButtonEnabled(true);
    indexLayout->addWidget(keywordEdit_);
    keywordList_ = new QListWidget;
    indexLayout->addWidget(keywordList_);
    tabs_->addTab(indexPane, QStringLiteral("索引"));

    browser_ = new QTextBrowser;
    browser_->setOpenExternalLinks(true);
    // Relative links and images in the pages resolve against the help folder.
    browser_->setSearchPaths({folder});
    note_ = new QLabel;
    note_->setObjectName(QStringLiteral("HelpNote"));
    note_->setStyleSheet(QStringLiteral("color:#b03020; padding:2px 4px;"));
    note_->hide();

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(note_);
    rightLayout->addWidget(browser_);

    auto* splitter = new QSplitter;
    splitter->addWidget(tabs_);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 640});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    // Fills the list only after keywordList_ exists.
    FillIndexList();
    // Typing moves the selection to the nearest keyword, as help indexes do.
    connect(keywordEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // This only moves the selection; a click or Enter opens the page. textEdited fires for
        // user typing only, so the setText call in ShowKeyword does not come back here.
        if (const HelpTopic* t = index_.Find(text)) {
            // Items are matched by their exact text. When a keyword repeats across pages, the
            // first item is used, which is the same topic Find returns.
            const auto found = keywordList_->findItems(t->keyword, Qt::MatchExactly);
            if (!found.isEmpty()) keywordList_->setCurrentItem(found.first());
        }
    });
    // Each item carries its page path in Qt::UserRole. Both the contents list and the index list
    // open pages through this lambda on click and on activation.
    auto open = [this](QListWidgetItem* item) {
        if (item) ShowPage(item->data(Qt::UserRole).toString());
    };
    connect(keywordList_, &QListWidget::itemActivated, this, open);
    connect(keywordList_, &QListWidget::itemClicked, this, open);
    connect(contents_, &QListWidget::itemActivated, this, open);
    connect(contents_, &QListWidget::itemClicked, this, open);
    // Enter opens whatever the typing selected, if anything.
    connect(keywordEdit_, &QLineEdit::returnPressed, this, [this] {
        if (keywordList_->currentItem())
            ShowPage(keywordList_->currentItem()->data(Qt::UserRole).toString());
    });

    // The window starts on the index page when the folder has one.
    if (!index_.IndexPage().isEmpty()) ShowPage(index_.IndexPage());
}

// Each item holds the page path and shows the page title as its tooltip.
void THelpWindow::FillIndexList() {
    keywordList_->clear();
    for (const HelpTopic& t : index_.Topics()) {
        auto* item = new QListWidgetItem(t.keyword, keywordList_);
        item->setData(Qt::UserRole, t.file);
        item->setToolTip(t.title);
    }
}

// Hides any note left by a failed ShowKeyword as soon as another page is shown.
void THelpWindow::ShowPage(const QString& file) {
    note_->hide();
    browser_->setSource(QUrl::fromLocalFile(file));
}

// Empty when nothing is loaded or the source is not a local file.
QString THelpWindow::CurrentPage() const {
    const QUrl url = browser_->source();
    return url.isLocalFile() ? QFileInfo(url.toLocalFile()).absoluteFilePath() : QString();
}

// Switches to the index tab (tab 1) first. On a miss, the note is set after ShowPage, because
// ShowPage hides it.
bool THelpWindow::ShowKeyword(const QString& keyword) {
    tabs_->setCurrentIndex(1);
    keywordEdit_->setText(keyword.trimmed());
    const HelpTopic* topic = index_.Find(keyword);
    if (topic) {
        const auto found = keywordList_->findItems(topic->keyword, Qt::MatchExactly);
        if (!found.isEmpty()) keywordList_->setCurrentItem(found.first());
        ShowPage(topic->file);
        return true;
    }
    if (!index_.IndexPage().isEmpty()) ShowPage(index_.IndexPage());
    note_->setText(QStringLiteral("没有找到关键字“%1”的帮助主题。").arg(keyword.trimmed()));
    note_->show();
    return false;
}

// `folder` and `caption` are used only when the window is created; an existing window keeps its
// own.
THelpWindow* ShowHelpWindow(const QString& folder, const QString& caption, const QString& keyword) {
    if (!helpWindow) {
        helpWindow = new THelpWindow(folder, caption);
        helpWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    helpWindow->ShowKeyword(keyword);
    helpWindow->show();
    helpWindow->raise();
    helpWindow->activateWindow();
    return helpWindow;
}

// Null once the window has been closed, since it deletes itself on close.
THelpWindow* OpenHelpWindow() {
    return helpWindow.data();
}

} // namespace fleet::help
