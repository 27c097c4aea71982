/*
 * Checks a list model of papers through its rows, roles and change signals. Small builders turn
 * ids into entries, the tests hand these to setEntries, and the outcome is read back through model
 * indexes or rowOf. Where a test counts signals, its spies are attached after the first load, so
 * they see only the later updates and can tell a row-by-row update from a reset. Each test builds
 * its own model, so no state passes between them.
 */
#include "ui/PaperListModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quarrylume::testing {
namespace {

// Title and authors are derived from the id, so entry("b") gives "Title b" and "Author b", the
// texts the role checks expect.
PaperListModel::Entry entry(const QString &id, const QString &cover = {})
{
    Paper paper;
    paper.id = id;
    paper.title = "Title " + id;
    paper.authors = "Author " + id;
    paper.coverPath = cover;
    return {paper};
}

QList<PaperListModel::Entry> entries(const QStringList &ids)
{
    QList<PaperListModel::Entry> list;
    for (const QString &id : ids)
        list.append(entry(id));
    return list;
}

// Reads through index() and data(), as a view would, so it also proves that the rows match what
// was set.
QStringList rowIds(const PaperListModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row).data(PaperListModel::IdRole).toString());
    return ids;
}

TEST(PaperListModelTest, RowsShowTheirPaperAndPassage)
{
    PaperListModel model;
    PaperListModel::Entry withPassage = entry("b", "/covers/b.jpg");
    withPassage.passage = QStringLiteral("...quantum... fields");
    model.setEntries({entry("a"), withPassage});

    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex b = model.index(1);
    EXPECT_EQ(b.data(Qt::DisplayRole).toString(), "Title b");
    EXPECT_EQ(b.data(PaperListModel::AuthorsRole).toString(), "Author b");
    EXPECT_EQ(b.data(PaperListModel::CoverPathRole).toString(), "/covers/b.jpg");
    EXPECT_EQ(b.data(PaperListModel::PassageRole).toString(), "...quantum... fields");
    EXPECT_EQ(b.data(PaperListModel::PaperRole).value<Paper>(), withPassage.paper);
    EXPECT_TRUE(model.index(0).data(PaperListModel::PassageRole).isNull());
    EXPECT_EQ(model.rowOf("b"), 1);
    EXPECT_EQ(model.rowOf("zzz"), -1);
}

TEST(PaperListModelTest, ReloadKeepsTheRowsThatStay)
{
    PaperListModel model;
    model.setEntries(entries({"a", "b", "c", "d"}));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // A persistent index follows its row through inserts and removals, while a reset would
    // invalidate it.
    const QPersistentModelIndex c = model.index(2);

    model.setEntries(entries({"x", "a", "c", "y", "d", "z"}));
    EXPECT_EQ(rowIds(model), QStringList({"x", "a", "c", "y", "d", "z"}));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removed.count(), 1); // b
    EXPECT_EQ(inserted.count(), 3);
    // c loses one row when b goes and gains one when x comes in ahead of it, so it ends at row 2
    // again.
    EXPECT_EQ(c.row(), 2);
    EXPECT_EQ(model.rowOf("d"), 4);

    model.setEntries({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.count(), 0);
}

TEST(PaperListModelTest, ReorderOrRepeatedIdResets)
{
    PaperListModel model;
    model.setEntries(entries({"a", "b", "c"}));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // The same three ids stay but their relative order changes, which gives the first reset; the
    // repeated id below gives the second.
    model.setEntries(entries({"c", "b", "a"}));
    EXPECT_EQ(rowIds(model), QStringList({"c", "b", "a"}));
    model.setEntries(entries({"c", "c"}));
    EXPECT_EQ(rowIds(model), QStringList({"c", "c"}));
    EXPECT_EQ(resets.count(), 2);
}

TEST(PaperListModelTest, SelectionMarksOneRow)
{
    PaperListModel model;
    model.setEntries(entries({"a", "b"}));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setSelectedId(QStringLiteral("b"));
    EXPECT_TRUE(model.index(1).data(PaperListModel::SelectedRole).toBool());
    EXPECT_FALSE(model.index(0).data(PaperListModel::SelectedRole).toBool());
    model.setSelectedId(QStringLiteral("a"));
    EXPECT_TRUE(model.index(0).data(PaperListModel::SelectedRole).toBool());
    EXPECT_FALSE(model.index(1).data(PaperListModel::SelectedRole).toBool());
    model.setSelectedId(std::nullopt);
    EXPECT_FALSE(model.index(0).data(PaperListModel::SelectedRole).toBool());
    EXPECT_EQ(changed.count(), 4); // b; b and a; a
}

TEST(PaperListModelTest, ChangedCoverRemembersTheOldOneWhileTheNewLoads)
{
    PaperListModel model;
    model.setEntries({entry("a", "/covers/old.jpg")});
    model.setEntries({entry("a", "/covers/new.jpg")});
    EXPECT_EQ(model.index(0).data(PaperListModel::PreviousCoverPathRole).toString(), "/covers/old.jpg");
    // An equal path must not count as a change, or the previous cover would become new.jpg itself.
    model.setEntries({entry("a", "/covers/new.jpg")}); // a reload with the same cover
    EXPECT_EQ(model.index(0).data(PaperListModel::PreviousCoverPathRole).toString(), "/covers/old.jpg");
    // The remembered cover belongs to the paper id, not to the row, so another paper in row 0
    // starts without one.
    model.setEntries({entry("b", "/covers/old.jpg")});
    EXPECT_EQ(model.index(0).data(PaperListModel::PreviousCoverPathRole).toString(), "");
}

} // namespace
} // namespace quarrylume::testing
