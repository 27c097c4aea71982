/*
 * Drives the tag-all and remove-tag buttons through their menu items and the name dialog, then
 * checks the tags stored in the library. Both buttons share one view model, so the query text set
 * on it decides which papers a choice touches. Changes reach storage asynchronously: tests wait up
 * to 5 s for an expected result, and call settle() before asserting that something stayed the
 * same.
 */
#include "UiTesting.h"

#include "ui/RemoveTagMenuButton.h"
#include "ui/TagAllMenuButton.h"
#include "ui/TextFieldAlert.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>

namespace quarrylume::testing {
namespace {

class TagMenusTest : public UiLibraryTest {
protected:
    TagMenusTest()
    {
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(tagAll);
        layout->addWidget(removeTag);
        window.show();
    }

    // Separators become "---" so order and grouping compare as one list; ampersand escapes are
    // kept.
    static QStringList itemTexts(const QToolButton &button)
    {
        QStringList texts;
        for (const QAction *action : button.menu()->actions())
            texts.append(action->isSeparator() ? QStringLiteral("---") : action->text());
        return texts;
    }

    // Matches the raw action text, so the tag "50% & %1" must be passed as "50% && %1". A missing
    // item fails the test but does not stop it.
    static void choose(const QToolButton &button, const QString &text)
    {
        for (QAction *action : button.menu()->actions()) {
            if (action->text() == text) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no item " << text.toStdString();
    }

    // Null when no dialog appears within 5 s, so callers assert on the result before using it.
    TextFieldAlert *openTagAllVisible()
    {
        choose(*tagAll, QStringLiteral("New Tag\u2026"));
        TextFieldAlert *alert = dialogTitled<TextFieldAlert>(window, "Tag All Visible");
        if (alert) {
            EXPECT_TRUE(showsLabel(*alert, "Enter a tag name to apply to all visible papers."));
            EXPECT_EQ(alert->field()->placeholderText(), "Tag Name");
        }
        return alert;
    }

    // The window owns both buttons. The base class declares it after vm, so it is destroyed first
    // and the buttons go while the view model still exists.
    TagAllMenuButton *tagAll = new TagAllMenuButton(*vm, &window);
    RemoveTagMenuButton *removeTag = new RemoveTagMenuButton(*vm, &window);
};

TEST_F(TagMenusTest, TagAllListsTheTagsVerbatimThenNewTag)
{
    EXPECT_EQ(tagAll->text(), "Tag All");
    EXPECT_EQ(tagAll->toolTip(), "Apply a tag to all visible papers");
    QStringList expected;
    // A single "&" in an action's text marks a mnemonic, so a literal one is doubled.
    for (const QString &tag : vm->allTags())
        expected.append(QString(tag).replace("&", "&&"));
    expected += {"---", "New Tag\u2026"};
    EXPECT_EQ(itemTexts(*tagAll), expected);
    EXPECT_TRUE(expected.contains("50% && %1"));

    vm->setAllTags({});
    EXPECT_EQ(itemTexts(*tagAll), QStringList({"New Tag\u2026"}));
}

TEST_F(TagMenusTest, ChoosingATagPutsItOnTheVisiblePapersOnly)
{
    // Matches alpha and gamma but not beta (2021). Alpha already has the tag and must not get it
    // twice.
    vm->setQueryText(QStringLiteral("year:2020"));
    choose(*tagAll, QStringLiteral("50% && %1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedTags("gamma").contains("50% & %1"); }, 5000));
    settle();
    EXPECT_EQ(storedTags("alpha"), QStringList({"50% & %1", "Physics"}));
    EXPECT_EQ(storedTags("beta"), QStringList({"Untagged"}));
}

TEST_F(TagMenusTest, ApplyCreatesTheTrimmedNameAndPutsItOnTheVisiblePapers)
{
    vm->setQueryText(QStringLiteral("title:Beta"));
    const QStringList tagsBefore = library.fetchAllTags();
    TextFieldAlert *alert = openTagAllVisible();
    ASSERT_NE(alert, nullptr);
    // Trims to nothing, so Apply must neither create a tag nor touch beta.
    typeInto(*alert->field(), " \t ");
    ASSERT_TRUE(clickButton(*alert, "Apply"));
    settle();
    EXPECT_EQ(library.fetchAllTags(), tagsBefore);
    EXPECT_EQ(storedTags("beta"), QStringList({"Untagged"}));

    alert = openTagAllVisible();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->text().isEmpty());
    typeInto(*alert->field(), "  To read\t");
    ASSERT_TRUE(clickButton(*alert, "Apply"));
    EXPECT_EQ(tagAll->newTagName(), "  To read\t"); // kept until the next "New Tag…"
    // The new tag takes the place of "Untagged" instead of joining it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedTags("beta") == QStringList({"To read"}); }, 5000));
    EXPECT_TRUE(library.fetchAllTags().contains("To read"));
    settle();
    EXPECT_EQ(storedTags("gamma"), QStringList({"Biology"}));
}

TEST_F(TagMenusTest, NewTagAlwaysOpensEmptyAndCancelDoesNothing)
{
    const QStringList tagsBefore = library.fetchAllTags();
    TextFieldAlert *alert = openTagAllVisible();
    ASSERT_NE(alert, nullptr);
    typeInto(*alert->field(), "Draft");
    ASSERT_TRUE(clickButton(*alert, "Cancel"));
    EXPECT_EQ(tagAll->newTagName(), "Draft");
    alert = openTagAllVisible();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->text().isEmpty());
    QTest::keyClick(alert, Qt::Key_Escape);
    settle();
    EXPECT_EQ(library.fetchAllTags(), tagsBefore);
}

TEST_F(TagMenusTest, RemoveTagOffersTheVisiblePapersTagsAndTakesTheChosenOneOff)
{
    EXPECT_EQ(removeTag->toolTip(), "Remove a tag from all visible papers");
    vm->setQueryText(QStringLiteral("year:2020"));
    QStringList expected;
    for (const QString &tag : vm->visibleTags())
        expected.append(QString(tag).replace("&", "&&"));
    EXPECT_EQ(itemTexts(*removeTag), expected);
    EXPECT_TRUE(removeTag->isEnabled());

    choose(*removeTag, QStringLiteral("Biology"));
    // Biology was gamma's only tag, so its stored list ends up empty; alpha is visible too but
    // never had it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedTags("gamma").isEmpty(); }, 5000));
    settle();
    EXPECT_EQ(storedTags("alpha"), QStringList({"50% & %1", "Physics"}));

    // No visible paper with a user tag: disabled.
    vm->setQueryText(QStringLiteral("title:Gamma"));
    // Gamma is the only match and lost its last tag above, so this step relies on that removal.
    EXPECT_TRUE(itemTexts(*removeTag).isEmpty());
    EXPECT_FALSE(removeTag->isEnabled());
}

} // namespace
} // namespace quarrylume::testing
