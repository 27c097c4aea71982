/*
 * Serves one card per entry to a view and merges a new list into the current one. setEntries
 * compares ids: when they are unique and the cards that stay keep their order, it signals
 * removals, then insertions, then one dataChanged; otherwise it resets. The entries and the
 * previous cover paths share row numbers, so both are changed in step, and the id-to-row hash is
 * rebuilt after them. The selection is held as an id apart from the rows, so it outlasts a reload.
 */
#include "ui/PaperListModel.h"

namespace quarrylume {

int PaperListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant PaperListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entry.paper.title;
    case IdRole:
        return entry.paper.id;
    case PaperRole:
        return QVariant::fromValue(entry.paper);
    case AuthorsRole:
        return entry.paper.authors;
    case PassageRole:
        return entry.passage ? QVariant(*entry.passage) : QVariant();
    case CoverPathRole:
        return entry.paper.coverPath;
    case PreviousCoverPathRole:
        return m_previousCoverPaths.at(index.row());
    case SelectedRole:
        return m_selectedId && *m_selectedId == entry.paper.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> PaperListModel::roleNames() const
{
    // The base names stay in, so views can still use the standard roles by name.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert({{IdRole, "paperId"},
                  {PaperRole, "paper"},
                  {AuthorsRole, "authors"},
                  {PassageRole, "passage"},
                  {CoverPathRole, "coverPath"},
                  {PreviousCoverPathRole, "previousCoverPath"},
                  {SelectedRole, "selected"}});
    return names;
}

int PaperListModel::rowOf(const QString &paperId) const
{
    return m_rowById.value(paperId, -1);
}

bool PaperListModel::keepsOrder(const QHash<QString, int> &nextRows) const
{
    // With A, B, C shown and C, A next, A maps to 1, B is skipped as leaving, and C maps to 0,
    // which is below 1, so the order is broken.
    int last = -1;
    for (const Entry &entry : m_entries) {
        const int next = nextRows.value(entry.paper.id, -1);
        if (next == -1)
            continue;
        if (next < last)
            return false;
        last = next;
    }
    return true;
}

void PaperListModel::setEntries(QList<Entry> next)
{
    QHash<QString, int> nextRows;
    nextRows.reserve(next.size());
    for (int row = 0; row < next.size(); ++row)
        nextRows.insert(next.at(row).paper.id, row);
    // A repeated id overwrites its hash entry, so the hash ends up smaller than the list.
    const bool unique = nextRows.size() == next.size();

    // A card whose cover path changed keeps showing its old image meanwhile.
    QList<QString> previous(next.size());
    for (int row = 0; row < next.size(); ++row) {
        // This has to run before m_entries changes, because rowOf answers with the old rows.
        const int old = rowOf(next.at(row).paper.id);
        if (old == -1)
            continue;
        const QString &oldPath = m_entries.at(old).paper.coverPath;
        // If a path goes from a to b, a is recorded; a later update that still has b carries a
        // forward.
        previous[row] = oldPath != next.at(row).paper.coverPath ? oldPath : m_previousCoverPaths.at(old);
    }

    if (!unique || !keepsOrder(nextRows)) {
        beginResetModel();
        m_entries = std::move(next);
        m_previousCoverPaths = std::move(previous);
        rebuildIndex();
        endResetModel();
        return;
    }

    // Rows that go, as runs from the end.
    for (int end = int(m_entries.size()) - 1; end >= 0;) {
        if (nextRows.contains(m_entries.at(end).paper.id)) {
            --end;
            continue;
        }
        // Going backwards keeps the lower row numbers valid. With A, B, C, D shown and A, D next,
        // D stays, then first walks from 2 to 1 and rows 1 to 2 go in one signal.
        int first = end;
        while (first > 0 && !nextRows.contains(m_entries.at(first - 1).paper.id))
            --first;
        beginRemoveRows({}, first, end);
        m_entries.remove(first, end - first + 1);
        m_previousCoverPaths.remove(first, end - first + 1);
        endRemoveRows();
        end = first - 1;
    }
    // What stays is in order: insert the newcomers around it.
    for (int row = 0; row < next.size(); ++row) {
        if (row < m_entries.size() && m_entries.at(row).paper.id == next.at(row).paper.id)
            continue;
        beginInsertRows({}, row, row);
        m_entries.insert(row, next.at(row));
        m_previousCoverPaths.insert(row, QString());
        endInsertRows();
    }
    // Cards that stayed may carry other new details, so the whole list is taken over and every row
    // is announced for all roles.
    m_entries = std::move(next);
    m_previousCoverPaths = std::move(previous);
    rebuildIndex();
    if (!m_entries.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_entries.size()) - 1));
}

void PaperListModel::setSelectedId(const std::optional<QString> &paperId)
{
    if (m_selectedId == paperId)
        return;
    const std::optional<QString> before = std::exchange(m_selectedId, paperId);
    // rowOf gives -1 for an id without a card, which emitRowChanged ignores.
    if (before)
        emitRowChanged(rowOf(*before));
    if (paperId)
        emitRowChanged(rowOf(*paperId));
}

void PaperListModel::rebuildIndex()
{
    m_rowById.clear();
    m_rowById.reserve(m_entries.size());
    for (int row = 0; row < m_entries.size(); ++row)
        m_rowById.insert(m_entries.at(row).paper.id, row);
}

void PaperListModel::emitRowChanged(int row)
{
    if (row >= 0)
        Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
}

} // namespace quarrylume
