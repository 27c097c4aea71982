#pragma once

#include "library/LibraryServices.h"
#include "library/SidebarItem.h"
#include "model/Paper.h"
#include "reader/PDFOpenRequest.h"
#include "ui/WindowOpener.h"

#include <QCoroTask>
#include <QStackedWidget>
#include <QList>
#include <QVariantMap>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QSplitter;
class QToolButton;

namespace quarrylume {

class ImportProgressPanel;
class PaperDetailPanel;
class SearchBar;
class SidebarView;
class LibraryViewModel;
class RetagProgressPanel;

// The root of a library window: the sidebar and the detail column (header,
// search field, grid or search results) side by side, the detail panel of the
// selected paper at the trailing edge, and the import and re-tag overlays.
// Owns the window's view model and keeps the views and it in step.
class ContentView final : public QWidget {
    Q_OBJECT
public:
    // The requests of the reading session, read when the restore runs.
    using StoredSessions = std::function<QList<PDFOpenRequest>()>;

    static constexpr std::chrono::milliseconds SESSION_RESTORE_DELAY{500};
    // The key of a desktop-search result's paper id in a continued activity.
    static constexpr auto SEARCHABLE_ITEM_IDENTIFIER = "identifier";
    static constexpr int INSPECTOR_MIN_WIDTH = 250;
    static constexpr int INSPECTOR_IDEAL_WIDTH = 300;
    static constexpr int INSPECTOR_MAX_WIDTH = 400;

    // `opener` must outlive the view's tasks, or be a QObject (whose end stops them).
    ContentView(LibraryServices services, WindowOpener &opener, StoredSessions storedSessions,
                QWidget *parent = nullptr);
    ~ContentView() override;

    LibraryViewModel &viewModel() const { return *m_vm; }

    const SidebarItem &sidebarSelection() const { return m_sidebarSelection; }
    // As a click in the sidebar: the view model follows on the next turn, the
    // query is emptied and the list refreshed.
    void setSidebarSelection(const SidebarItem &item);

    bool showDetails() const { return m_showDetails; }
    void toggleDetails();

    bool searchFieldFocused() const;
    void setSearchFieldFocused(bool focused);

    // Opens a reader for the paper with this id: from the loaded list, or
    // fetched from the library; nothing when it no longer exists.
    void openPaper(const QString &paperId);
    // A desktop-search result chosen by the user: opens the paper whose id is
    // the text under SEARCHABLE_ITEM_IDENTIFIER; anything else is ignored.
    void continueSpotlightActivity(const QVariantMap &userInfo);

    // Parts, for the application and for tests.
    SidebarView *sidebar() const { return m_sidebar; }
    QWidget *detailColumn() const { return m_detailColumn; }
    SearchBar *searchBar() const { return m_searchBar; }
    QLineEdit *searchField() const { return m_searchField; }
    QLabel *titleLabel() const { return m_title; }
    QWidget *tagMenus() const { return m_tagMenus; }
    QToolButton *importButton() const { return m_importButton; }
    QToolButton *refreshButton() const { return m_refreshButton; }
    QToolButton *detailsButton() const { return m_detailsButton; }
    QWidget *libraryContent() const { return m_libraryContent; }
    QWidget *searchResultsContent() const { return m_searchResultsContent; }
    QWidget *currentContent() const;
    QWidget *inspector() const { return m_inspector; }
    QWidget *inspectorPlaceholder() const { return m_inspectorPlaceholder; }
    // Made when a paper is first selected.
    PaperDetailPanel *detailPanel() const { return m_detailPanel; }
    ImportProgressPanel *importPanel() const { return m_importPanel; }
    RetagProgressPanel *retagPanel() const { return m_retagPanel; }

Q_SIGNALS:
    void sidebarSelectionChanged();
    void showDetailsChanged();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeDetailColumn();
    QWidget *makeHeaderBar();
    QWidget *makeInspector();
    void wireViewModel();

    // Change handlers.
    void queryTextChanged();
    void selectedPaperChanged();
    void currentSidebarItemChanged();
    void showHeaderState();
    void showContentForQuery();

    // Key handlers: true when the key press was handled.
    bool handleEscapeKey();
    bool handleReturnKey();
    bool handleDeleteKey();

    void setShowDetails(bool show);
    void openReader(const Paper &paper);
    void appearActions();
    QCoro::Task<> openFetchedPaper(QString paperId);
    static QCoro::Task<> restoreSessions(WindowOpener *opener, StoredSessions storedSessions);

    LibraryServices m_services;
    WindowOpener &m_opener;
    StoredSessions m_storedSessions;
    std::unique_ptr<LibraryViewModel> m_vm;

    SidebarItem m_sidebarSelection = SidebarItem::all();
    bool m_hasRestoredSession = false;
    bool m_showDetails = true;

    QSplitter *m_splitter = nullptr;
    SidebarView *m_sidebar = nullptr;
    QWidget *m_detailColumn = nullptr;
    SearchBar *m_searchBar = nullptr;
    QLineEdit *m_searchField = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_tagMenus = nullptr;
    QToolButton *m_importButton = nullptr;
    QWidget *m_importBusy = nullptr;
    QToolButton *m_refreshButton = nullptr;
    QToolButton *m_detailsButton = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_libraryContent = nullptr;
    QWidget *m_searchResultsContent = nullptr;
    QStackedWidget *m_inspector = nullptr;
    QWidget *m_inspectorPlaceholder = nullptr;
    PaperDetailPanel *m_detailPanel = nullptr;
    ImportProgressPanel *m_importPanel = nullptr;
    RetagProgressPanel *m_retagPanel = nullptr;
};

} // namespace quarrylume
