#pragma once

#include "model/Paper.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quarrylume {

// The cards of one grid: a paper each, with the passage a search result shows.
// Updating keeps the rows that stay (removing and inserting around them) when
// the order of those rows did not change, so scrolling and hover survive a
// reload; any other change resets the model.
class PaperListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    struct Entry {
        Paper paper;
        std::optional<QString> passage = std::nullopt;
    };

    enum Role {
        IdRole = Qt::UserRole + 1,
        PaperRole, // QVariant of Paper
        AuthorsRole,
        PassageRole, // QString; null when there is none
        CoverPathRole,
        // The cover path the card had before its current one: while the current
        // one loads, the old image stays.
        PreviousCoverPathRole,
        SelectedRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Entry> &entries() const { return m_entries; }
    void setEntries(QList<Entry> entries);
    // -1 when no card has the id.
    int rowOf(const QString &paperId) const;
    const Entry &entry(int row) const { return m_entries.at(row); }

    void setSelectedId(const std::optional<QString> &paperId);
    const std::optional<QString> &selectedId() const { return m_selectedId; }

private:
    void rebuildIndex();
    void emitRowChanged(int row);
    // The rows that stay appear in `next` in the same order, and no id repeats.
    bool keepsOrder(const QHash<QString, int> &nextRows) const;

    QList<Entry> m_entries;
    QList<QString> m_previousCoverPaths; // parallel to m_entries
    QHash<QString, int> m_rowById;
    std::optional<QString> m_selectedId;
};

} // namespace quarrylume
