#pragma once
// The help viewer of both programs: HTML pages in one folder, one per window plus an index
// page, found through a keyword index. Pages name their keywords in
// <meta name="keywords" content="欢迎,简介">; a window asks for its own topic.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
QT_END_NAMESPACE

namespace fleet::help {

/// One keyword of the index and the page it leads to.
struct HelpTopic {
    QString keyword;
    QString file;  // absolute path of the page
    QString title; // the page's <title>
};

/// The keyword index of a help folder, read from the pages themselves.
class HelpIndex {
public:
    /// Reads every *.html of the folder; answers false when the folder has none.
    bool Load(const QString& folder);
    const QList<HelpTopic>& Topics() const { return topics_; }
    /// Pages in file-name order, with their titles (the contents list).
    const QList<HelpTopic>& Pages() const { return pages_; }
    /// The topic of a keyword: an exact match (ignoring case and surrounding blanks), else
    /// the first keyword that starts with it; nullptr when none does.
    const HelpTopic* Find(const QString& keyword) const;
    /// The index page ("index.html"), empty when the folder has none.
    QString IndexPage() const { return indexPage_; }

private:
    QList<HelpTopic> topics_; // sorted by keyword
    QList<HelpTopic> pages_;
    QString indexPage_;
};

/// The first folder of the list that holds pages, absolute; empty when none does.
QString FirstHelpFolder(const QStringList& candidates);

/// The help folder of a program named `program` ("fleetclient", "fleetserver") run from
/// `programFolder`: $<PROGRAM>_HELP, help/ beside it, its installed share folder, the XDG
/// data folders, then `sourceTree`/packaging/help for a program run from its build tree.
QString ProgramHelpFolder(const QString& program, const QString& programFolder,
                          const QString& sourceTree = {});

/// The help viewer: a contents list and a keyword index on the left, the page on the right.
/// One window for the whole program, not modal.
class THelpWindow : public QWidget {
    Q_OBJECT
public:
    THelpWindow(const QString& folder, const QString& caption, QWidget* parent = nullptr);

    /// Puts the keyword into the index box and shows its page; answers false (and shows
    /// the index page with a note) when no keyword matches.
    bool ShowKeyword(const QString& keyword);
    /// The page on display (absolute path); empty when none.
    QString CurrentPage() const;
    const HelpIndex& Index() const { return index_; }

private:
    void FillIndexList();
    void ShowPage(const QString& file);

    HelpIndex index_;
    QTabWidget* tabs_ = nullptr;
    QListWidget* contents_ = nullptr;
    QLineEdit* keywordEdit_ = nullptr;
    QListWidget* keywordList_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    QLabel* note_ = nullptr;
};

/// Opens (or raises) the program's help window on the keyword's page of `folder`.
THelpWindow* ShowHelpWindow(const QString& folder, const QString& caption, const QString& keyword);

/// The help window when one is open; nullptr otherwise.
THelpWindow* OpenHelpWindow();

} // namespace fleet::help
