/*
 * Presents the sidebar as a flat list: five fixed rows, then a header and one row per tag when
 * there are tags. rowAt() turns a row number into an item or a header text, and data(), flags()
 * and itemAt() read through it, while indexOf() goes the other way from item to row. The row
 * numbers in rowAt() and indexOf() and the two constants therefore have to change together.
 * Replacing the tags resets the model, after which attached views have to restore their selection
 * and row widgets.
 */
#include "ui/SidebarModel.h"

#include "reader/ThemeIcon.h"
#include "ui/ViewStyle.h"

#include <QFont>

namespace quarrylume {

namespace {

// "Library", All Papers, "Smart Tags", Currently Reading, Recently Imported.
constexpr int FIXED_ROWS = 5;
// The header follows the fixed rows directly, so tag n, counted from 0, is at row 6 + n: the third
// tag is at row 8.
constexpr int TAGS_HEADER_ROW = FIXED_ROWS;

QIcon iconOf(const SidebarItem &item)
{
    switch (item.kind()) {
    case SidebarItem::Kind::All:
        return themeIcon({QStringLiteral("folder-documents")}, QStyle::SP_DirIcon);
    case SidebarItem::Kind::CurrentlyReading:
        return themeIcon({QStringLiteral("accessories-dictionary")}, QStyle::SP_FileIcon);
    case SidebarItem::Kind::RecentlyImported:
        return themeIcon({QStringLiteral("document-open-recent")}, QStyle::SP_BrowserReload);
    case SidebarItem::Kind::Tag:
        break;
    }
    return themeIcon({QStringLiteral("tag")}, QStyle::SP_FileDialogContentsView);
}

} // namespace

// Shared with SidebarView, whose widget over the Tags header must look like the headers drawn from
// FontRole.
QFont SidebarModel::headerFont()
{
    QFont font = viewstyle::subheadline();
    font.setBold(true);
    return font;
}

SidebarModel::SidebarModel(QObject *parent) : QAbstractListModel(parent) {}

void SidebarModel::setTags(const QStringList &tags)
{
    // An equal list causes no reset, so views keep their highlight and the header widget.
    if (tags == m_tags)
        return;
    beginResetModel();
    m_tags = tags;
    endResetModel();
}

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // The Tags header counts only together with tags: none give 5 rows, three give 5 + 1 + 3 = 9.
    return FIXED_ROWS + (m_tags.isEmpty() ? 0 : 1 + int(m_tags.size()));
}

// Expects a row from 0 to rowCount() - 1, which the callers check first. The default case relies
// on this when it subtracts the header: row 7 reads m_tags.at(7 - 5 - 1), the second tag.
SidebarModel::Row SidebarModel::rowAt(int row) const
{
    switch (row) {
    case 0:
        return {std::nullopt, tr("Library")};
    case 1:
        return {SidebarItem::all(), {}};
    case 2:
        return {std::nullopt, tr("Smart Tags")};
    case 3:
        return {SidebarItem::currentlyReading(), {}};
    case 4:
        return {SidebarItem::recentlyImported(), {}};
    case TAGS_HEADER_ROW:
        return {std::nullopt, tr("Tags")};
    default:
        return {SidebarItem::tag(m_tags.at(row - TAGS_HEADER_ROW - 1)), {}};
    }
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (!row.item)
            return row.header;
        switch (row.item->kind()) {
        case SidebarItem::Kind::All:
            return tr("All Papers");
        case SidebarItem::Kind::CurrentlyReading:
            return tr("Currently Reading");
        case SidebarItem::Kind::RecentlyImported:
            return tr("Recently Imported");
        case SidebarItem::Kind::Tag:
            return row.item->tagName();
        }
        return {};
    case Qt::DecorationRole:
        return row.item ? QVariant(iconOf(*row.item)) : QVariant();
    case Qt::FontRole:
        if (!row.item) {
            return headerFont();
        }
        return {};
    case Qt::ToolTipRole:
        return row.item && row.item->isTag() ? QVariant(row.item->tagName()) : QVariant();
    case ItemRole:
        return row.item ? QVariant::fromValue(*row.item) : QVariant();
    case IsHeaderRole:
        return !row.item.has_value();
    case IsTagsHeaderRole:
        return index.row() == TAGS_HEADER_ROW && !m_tags.isEmpty();
    default:
        return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex &index) const
{
    const std::optional<SidebarItem> item = itemAt(index);
    if (!item)
        return Qt::NoItemFlags; // headers: the keyboard and the mouse pass over them
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (acceptsDrops(*item))
        flags |= Qt::ItemIsDropEnabled;
    return flags;
}

std::optional<SidebarItem> SidebarModel::itemAt(const QModelIndex &index) const
{
    // An index of another model counts as no item, since its row number means nothing here.
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return std::nullopt;
    return rowAt(index.row()).item;
}

// The inverse of rowAt(); the literal rows must match its cases.
QModelIndex SidebarModel::indexOf(const SidebarItem &item) const
{
    switch (item.kind()) {
    case SidebarItem::Kind::All:
        return index(1);
    case SidebarItem::Kind::CurrentlyReading:
        return index(3);
    case SidebarItem::Kind::RecentlyImported:
        return index(4);
    case SidebarItem::Kind::Tag:
        break;
    }
    for (int at = 0; at < m_tags.size(); ++at) {
        // Compares whole items, so SidebarItem decides what equal means. The first match wins if a
        // name occurs twice.
        if (SidebarItem::tag(m_tags.at(at)) == item)
            return index(TAGS_HEADER_ROW + 1 + at);
    }
    return {};
}

QModelIndex SidebarModel::tagsHeaderIndex() const
{
    return m_tags.isEmpty() ? QModelIndex() : index(TAGS_HEADER_ROW);
}

bool SidebarModel::acceptsDrops(const SidebarItem &item)
{
    // Written as an exclusion: a newly added kind would take drops unless it is named here.
    return item.kind() != SidebarItem::Kind::RecentlyImported;
}

} // namespace quarrylume
