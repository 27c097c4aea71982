#pragma once

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QListView;
class QProgressBar;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace quarrylume {

class PDFKitView;
class PDFViewerController;
class PdfThumbnailView;
class ReaderPlaceholder;
struct OutlineElement;

// The content of a reader window: a sidebar of 200 px with the outline, page thumbnails,
// in-document search and bookmarks, beside the page view; a button at the view's top-left
// corner shows and hides the sidebar.
class PDFReaderPane : public QWidget {
    Q_OBJECT
public:
    enum Tab { OutlineTab = 0, ThumbnailsTab = 1, SearchTab = 2, BookmarksTab = 3 };
    static constexpr int SIDEBAR_WIDTH = 200;
    static constexpr int SIDEBAR_SLIDE_MS = 200;

    // `path` is the PDF file; `targetPage` the 1-based page to open at.
    PDFReaderPane(PDFViewerController &controller, const QString &path, std::optional<qint64> targetPage,
                  QWidget *parent = nullptr);

    bool isSidebarVisible() const { return m_sidebarVisible; }
    void setSidebarVisible(bool visible);
    void toggleSidebar();
    int sidebarTab() const { return m_tab; }
    void setSidebarTab(int tab);

    PDFKitView *documentHost() const { return m_host; }
    QAbstractButton *sidebarToggle() const;
    QLineEdit *searchField() const { return m_searchField; }
    QProgressBar *searchProgress() const { return m_searchProgress; }
    QTreeView *outlineTree() const { return m_outlineTree; }
    QListView *searchResultList() const { return m_searchList; }
    QListView *bookmarkList() const { return m_bookmarkList; }
    PdfThumbnailView *thumbnails() const { return m_thumbnails; }
    // The placeholder the tab shows now; null when it shows its list.
    ReaderPlaceholder *visiblePlaceholder(Tab tab) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildSidebar();
    QWidget *buildTabPicker();
    QWidget *buildOutlineTab();
    QWidget *buildSearchTab();
    QWidget *buildBookmarksTab();
    void slideSidebar();
    void sidebarShown();
    void sidebarHidden();
    void selectSearchTabForRequest();
    void handleBookmarkChange();
    void showOutline();
    void showSearchState();
    void showBookmarks();
    void openBookmarkMenu(const QPoint &position);

    PDFViewerController &m_controller;
    bool m_sidebarVisible = true;
    bool m_sidebarStarted = false;
    int m_tab = OutlineTab;

    QWidget *m_sidebar = nullptr;
    QWidget *m_sidebarDivider = nullptr;
    QVariantAnimation *m_sidebarSlide = nullptr; // the sidebar's width while it comes and goes
    QButtonGroup *m_tabButtons = nullptr;
    QStackedWidget *m_tabs = nullptr;
    PDFKitView *m_host = nullptr;
    QToolButton *m_toggle = nullptr;

    QStackedWidget *m_outlineStack = nullptr;
    ReaderPlaceholder *m_noOutline = nullptr;
    QTreeView *m_outlineTree = nullptr;
    QStandardItemModel *m_outlineModel = nullptr;

    PdfThumbnailView *m_thumbnails = nullptr;

    QLineEdit *m_searchField = nullptr;
    QProgressBar *m_searchProgress = nullptr;
    QStackedWidget *m_searchStack = nullptr;
    ReaderPlaceholder *m_searchPrompt = nullptr;
    ReaderPlaceholder *m_noMatches = nullptr;
    QListView *m_searchList = nullptr;
    QStandardItemModel *m_searchModel = nullptr;

    QStackedWidget *m_bookmarkStack = nullptr;
    ReaderPlaceholder *m_noBookmarks = nullptr;
    QListView *m_bookmarkList = nullptr;
    QStandardItemModel *m_bookmarkModel = nullptr;

    QMetaObject::Connection m_bookmarkEvents;
};

} // namespace quarrylume
