#pragma once

#include "library/SidebarItem.h"

#include <QAbstractListModel>
#include <QFont>
#include <QStringList>

#include <optional>

namespace quarrylume {

// The rows of the library sidebar: the "Library" section with All Papers, the
// "Smart Tags" section with Currently Reading and Recently Imported, and, when
// there are user tags, the "Tags" section with one row per tag. Section
// headers are disabled rows, so that neither selection nor the arrow keys stop
// on them.
class SidebarModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        ItemRole = Qt::UserRole + 1, // the SidebarItem of a row; none for headers
        IsHeaderRole, // bool
        IsTagsHeaderRole, // bool: the header that carries the "plus" button
    };

    explicit SidebarModel(QObject *parent = nullptr);

    // Replaces the tag rows; shown verbatim, in this order.
    void setTags(const QStringList &tags);
    const QStringList &tags() const { return m_tags; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The item of a row; none for headers and invalid indexes.
    std::optional<SidebarItem> itemAt(const QModelIndex &index) const;
    // The row of an item; invalid when no row shows it (a tag that is gone).
    QModelIndex indexOf(const SidebarItem &item) const;
    // The header row of the Tags section; invalid without tags.
    QModelIndex tagsHeaderIndex() const;
    // All Papers, Currently Reading and tag rows take dropped papers.
    static bool acceptsDrops(const SidebarItem &item);
    // The font of the section headers.
    static QFont headerFont();

private:
    struct Row {
        std::optional<SidebarItem> item; // none for a header
        QString header;
    };
    Row rowAt(int row) const;

    QStringList m_tags;
};

} // namespace quarrylume
