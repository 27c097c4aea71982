#pragma once

#include "model/Paper.h"
#include "ui/DetailPanelServices.h"

#include <QPointer>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quarrylume {

class BookmarksTab;
class FlowLayout;
class GrowingTextField;
class LibraryViewModel;

// The scrolling details under the header: page count and the metadata form,
// the tags with a field to add one, the file actions and the bookmarks. Every
// change goes to the view model; nothing is written here.
class DetailsView final : public QWidget {
    Q_OBJECT
public:
    DetailsView(LibraryViewModel &vm, const Paper &paper, DetailPanelServices services, QWidget *parent = nullptr);

    // Any difference from the shown paper closes the edit form; the texts
    // typed into the fields stay.
    void setPaper(const Paper &paper);
    const Paper &paper() const { return m_paper; }
    bool isEditing() const { return m_isEditing; }

    // An optional sign and ASCII digits within 64 bits; anything else is no year.
    static std::optional<qint64> parseYear(QStringView text);

private:
    QWidget *makeInfoRow();
    QWidget *makeEditForm();
    QWidget *makeTagsSection();
    QWidget *makeActions();

    void startEditing();
    void saveEdits();
    void setEditing(bool editing);
    void submitNewTag();
    void removeChipTag(const QString &tag);
    void showPaper();
    void showTags();

    QPointer<LibraryViewModel> m_vm;
    DetailPanelServices m_services;
    Paper m_paper;
    bool m_isEditing = false;

    QLabel *m_pageCount = nullptr;
    QWidget *m_infoRow = nullptr;
    QWidget *m_editForm = nullptr;
    GrowingTextField *m_editTitle = nullptr;
    QLineEdit *m_editAuthors = nullptr;
    QLineEdit *m_editYear = nullptr;
    QWidget *m_chips = nullptr;
    FlowLayout *m_chipsLayout = nullptr;
    QLineEdit *m_newTag = nullptr;
    QPushButton *m_addTag = nullptr;
    BookmarksTab *m_bookmarks = nullptr;
};

} // namespace quarrylume
