/*
 * Tests the panel that shows one paper's details: header, cover, tag chips and an editor for
 * title, authors and year. Tests find the parts by object name, act on them with mouse and keys,
 * and compare the panel with the store. A saved edit goes from the fields through the view model
 * to the database and comes back as a change of the selected paper, which the fixture passes on to
 * the panel. The query log shows whether an action reached the database, so it is cleared just
 * before the action under test. Most actions need drain or a wait before their results can be
 * read.
 */
#include "DetailPanelFixture.h"
#include "OpenedUrls.h"

#include "ui/DetailsView.h"
#include "ui/LineClampedLabel.h"
#include "ui/PaperDetailPanel.h"
#include "ui/PaperHeader.h"
#include "ui/TagChip.h"

#include <QAbstractButton>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace quarrylume::testing {
namespace {

class PaperDetailPanelTest : public DetailPanelFixture {
protected:
    PaperDetailPanelTest()
    {
        // The first tag is hidden from the chips, so the stored tags and the visible ones differ
        // in the tests below.
        store({.id = WITH_YEAR,
               .title = QStringLiteral("Deep Nets"),
               .authors = QStringLiteral("Ada Lovelace"),
               .year = 2021,
               .filepath = QStringLiteral("/papers/deep nets.pdf"),
               .tags = {QStringLiteral("_currently_reading"), QStringLiteral("ml"), QStringLiteral("nlp")}});
    }

    // The panel for the selected paper, kept in step with the selection as
    // the library window does.
    std::unique_ptr<PaperDetailPanel> makePanel(const QString &paperId)
    {
        finish(vm->loadPapers());
        const Paper paper = stored(paperId);
        vm->setSelectedPaper(paper);
        auto panel = std::make_unique<PaperDetailPanel>(*vm, paper, panelServices());
        // The panel is the context object, so the connection ends with it and the raw pointer is
        // not used after its deletion. When the selection becomes empty the panel keeps the paper
        // it had.
        QObject::connect(vm.get(), &LibraryViewModel::selectedPaperChanged, panel.get(), [this, p = panel.get()] {
            if (vm->selectedPaper())
                p->setPaper(*vm->selectedPaper());
        });
        panel->resize(300, 700);
        panel->show();
        // Finishes the work begun by showing the panel, so that queries from it do not turn up in
        // a log cleared later.
        drain();
        return panel;
    }

    // Both the type and the object name must match. EXPECT is used because ASSERT cannot return
    // from a function that has a result; the name in the message tells which part was absent.
    template <typename T>
    static T *part(QWidget &panel, const char *name)
    {
        T *found = panel.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static DetailsView &details(QWidget &panel) { return *panel.findChild<DetailsView *>(); }

    // Chips are sorted by row and then by position in the row, because findChildren follows the
    // object tree and not the layout. Chips at x 60, y 0 and x 0, y 30 come out in that order, as
    // y is compared first. isVisibleTo leaves out chips that are hidden themselves but does not
    // require the panel to be on screen.
    static QStringList chipLabels(QWidget &panel)
    {
        QList<TagChip *> chips;
        for (TagChip *chip : panel.findChildren<TagChip *>()) {
            if (chip->isVisibleTo(&panel))
                chips.append(chip);
        }
        std::sort(chips.begin(), chips.end(), [](TagChip *a, TagChip *b) {
            return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
        });
        QStringList labels;
        for (const TagChip *chip : chips)
            labels.append(chip->label());
        return labels;
    }

    // ASSERT leaves this helper, not the calling test, so a test goes on after a failure here.
    void openEditor(QWidget &panel)
    {
        QTest::mouseClick(part<QPushButton>(panel, "editInfoButton"), Qt::LeftButton);
        ASSERT_TRUE(details(panel).isEditing());
    }

    // The click hands the edit over and drain lets the resulting work run, so callers can look at
    // the log and the store right after.
    void save(QWidget &panel)
    {
        QTest::mouseClick(part<QPushButton>(panel, "saveButton"), Qt::LeftButton);
        drain();
    }

    static inline const QString WITH_YEAR = QStringLiteral("cccccccccccccccccccccccccccccccc");
};

TEST_F(PaperDetailPanelTest, HeaderShowsTitleAuthorsAndYear)
{
    auto panel = makePanel(WITH_YEAR);
    EXPECT_EQ(part<LineClampedLabel>(*panel, "headerTitle")->text(), QStringLiteral("Deep Nets"));
    EXPECT_TRUE(part<LineClampedLabel>(*panel, "headerAuthors")->isVisible());
    EXPECT_EQ(part<QLabel>(*panel, "headerYear")->text(), QStringLiteral("2021"));

    // Sets the paper directly, without going through the selection. A paper lacking authors and
    // year must hide both labels, which were visible or filled for the paper before.
    panel->setPaper(stored(PAPER_A)); // no authors, no year
    EXPECT_FALSE(part<LineClampedLabel>(*panel, "headerAuthors")->isVisible());
    EXPECT_FALSE(part<QLabel>(*panel, "headerYear")->isVisible());
    EXPECT_EQ(part<QLabel>(*panel, "pageCount")->text(), QStringLiteral("1 pages"));
    EXPECT_GE(panel->minimumWidth(), 260);
    EXPECT_EQ(panel->sizeHint().width(), 300);
}

TEST_F(PaperDetailPanelTest, CoverFromItsFileOrADocumentSymbol)
{
    // This is a local copy; the cover paths set on it are not written to the store.
    Paper paper = stored(PAPER_A);
    paper.coverPath = folder.scratch() + QStringLiteral("/cover.jpg");
    QImage cover(30, 40, QImage::Format_RGB32);
    cover.fill(Qt::red);
    ASSERT_TRUE(cover.save(paper.coverPath));
    EXPECT_EQ(PaperHeader::loadCoverImage(paper).size(), QSize(30, 40));

    // A missing or unreadable cover gives the drawn document symbol: ink in
    // the middle of the cover's frame, none around it.
    QFile notAnImage(folder.scratch() + QStringLiteral("/broken.jpg"));
    // The file exists but holds no image data, so this case passes a check for existence and fails
    // on decoding, unlike the missing file.
    ASSERT_TRUE(notAnImage.open(QIODevice::WriteOnly));
    notAnImage.write("not an image");
    notAnImage.close();
    for (const QString &path : {folder.scratch() + QStringLiteral("/missing.jpg"), notAnImage.fileName()}) {
        paper.coverPath = path;
        const QImage symbol = PaperHeader::loadCoverImage(paper).toImage();
        ASSERT_EQ(symbol.size(), PaperHeader::COVER_SIZE) << path.toStdString();
        // The frame is cut by 12 pixels at the left and right and by 20 at the top and bottom; the
        // symbol has to stay inside the rest.
        const QRect middle = symbol.rect().adjusted(12, 20, -12, -20);
        int inked = 0;
        int strayInk = 0;
        for (int y = 0; y < symbol.height(); ++y) {
            for (int x = 0; x < symbol.width(); ++x) {
                // Any pixel that is not fully transparent counts as ink, so even faint antialiased
                // edges outside the middle are noticed.
                if (qAlpha(symbol.pixel(x, y)) == 0)
                    continue;
                ++(middle.contains(x, y) ? inked : strayInk);
            }
        }
        EXPECT_GT(inked, 200) << path.toStdString(); // a page's outline, not a dot
        EXPECT_EQ(strayInk, 0) << path.toStdString();
    }
}

TEST_F(PaperDetailPanelTest, ChipsForVisibleTagsInStoredOrder)
{
    auto panel = makePanel(WITH_YEAR);
    EXPECT_EQ(chipLabels(*panel), QStringList({"ml", "nlp"}));
}

TEST_F(PaperDetailPanelTest, EditorStartsFromTheStoredValues)
{
    auto panel = makePanel(WITH_YEAR);
    openEditor(*panel);
    EXPECT_EQ(part<QTextEdit>(*panel, "titleField")->toPlainText(), QStringLiteral("Deep Nets"));
    EXPECT_EQ(part<QLineEdit>(*panel, "authorsField")->text(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(part<QLineEdit>(*panel, "yearField")->text(), QStringLiteral("2021"));
    // The row of details gives way to the fields while the editor is open.
    EXPECT_FALSE(part<QWidget>(*panel, "infoRow")->isVisible());

    QTest::mouseClick(part<QPushButton>(*panel, "cancelButton"), Qt::LeftButton);
    EXPECT_FALSE(details(*panel).isEditing());
    panel->setPaper(stored(PAPER_A));
    openEditor(*panel);
    // The field held 2021 a moment ago, so opening the editor must fill it anew, and a paper
    // without a year gives an empty field and not a 0.
    EXPECT_EQ(part<QLineEdit>(*panel, "yearField")->text(), QString());
}

// One edit of the paper and its outcome: the texts left in the fields, whether a save leads to a
// request, and what the store holds afterwards. The name becomes part of the test's name, so it
// must be unique and made of letters and digits.
struct SaveCase {
    const char *name;
    const char *title;
    const char *authors;
    const char *year;
    bool updates; // the view model is asked
    const char *storedTitle;
    const char *storedAuthors;
    std::optional<qint64> storedYear;
};

class SaveEdits : public PaperDetailPanelTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveEdits, SendsOnlyWhatChanged)
{
    const SaveCase &c = GetParam();
    auto panel = makePanel(WITH_YEAR);
    openEditor(*panel);
    part<QTextEdit>(*panel, "titleField")->setPlainText(QString::fromUtf8(c.title));
    part<QLineEdit>(*panel, "authorsField")->setText(QString::fromUtf8(c.authors));
    part<QLineEdit>(*panel, "yearField")->setText(QString::fromUtf8(c.year));
    // Cleared after the fields are filled, so that what is counted below comes from saving.
    log.clear();
    save(*panel);

    EXPECT_FALSE(details(*panel).isEditing());
    // The lookup by id serves as the sign that the view model was asked. It must appear exactly
    // when the case says so, even when the stored values end up the same.
    EXPECT_EQ(log.count(QStringLiteral("SELECT * FROM papers WHERE id")) > 0, c.updates);
    const Paper after = stored(WITH_YEAR);
    EXPECT_EQ(after.title, QString::fromUtf8(c.storedTitle));
    EXPECT_EQ(after.authors, QString::fromUtf8(c.storedAuthors));
    EXPECT_EQ(after.year, c.storedYear);
    // The view model hands the window the stored paper, which reaches the panel.
    EXPECT_TRUE(QTest::qWaitFor([&] { return details(*panel).paper() == after; }, 5000));
    EXPECT_EQ(part<LineClampedLabel>(*panel, "headerTitle")->text(), after.title);
}

// Being asked and being changed are separate. The text "20x1" differs from "2021", so the view
// model is asked, but it is no number and the stored year stays; an empty year field behaves
// alike. A title of blanks is not sent at all, whereas emptied authors are stored as empty.
// Trimming takes spaces, tabs and the no-break space off the ends and leaves the two spaces inside
// "Deeper  Nets".
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveEdits,
    ::testing::Values(
        SaveCase{"Unchanged", "Deep Nets", "Ada Lovelace", "2021", false, "Deep Nets", "Ada Lovelace", 2021},
        SaveCase{"TitleTrimmedOfSpacesAndTabs", " \tDeeper  Nets\u00a0", "Ada Lovelace", "2021", true, "Deeper  Nets",
                 "Ada Lovelace", 2021},
        SaveCase{"EmptiedTitleIsNotSent", "  ", "Ada Lovelace", "2021", false, "Deep Nets", "Ada Lovelace", 2021},
        SaveCase{"EmptiedAuthorsClearThem", "Deep Nets", "", "2021", true, "Deep Nets", "", 2021},
        SaveCase{"LettersKeepTheYear", "Deep Nets", "Ada Lovelace", "20x1", true, "Deep Nets", "Ada Lovelace", 2021},
        SaveCase{"EmptiedYearKeepsTheYear", "Deep Nets", "Ada Lovelace", "", true, "Deep Nets", "Ada Lovelace", 2021},
        SaveCase{"YearBetweenSpaces", "Deep Nets", "Ada Lovelace", "  1999  ", true, "Deep Nets", "Ada Lovelace",
                 1999}),
    [](const ::testing::TestParamInfo<SaveCase> &info) { return std::string(info.param.name); });

TEST_F(PaperDetailPanelTest, TheTitleIsComparedAndSavedExactlyAsLeft)
{
    // Characters a QTextEdit's plain text would change on the way out.
    const QString titles[] = {
        QString::fromUtf16(u"Deep\u00a0Nets"),
        QString::fromUtf16(u"Deep\u2028Nets"),
        QString::fromUtf16(u"Deep\u2029Nets"),
        QStringLiteral("Deep\r\nNets\rand\nmore"),
    };
    for (const QString &title : titles) {
        // Written straight to the database, past the view model, so the title arrives exactly as
        // given; makePanel then loads it.
        db.execute(QStringLiteral("UPDATE papers SET title = ? WHERE id = ?"), {title, WITH_YEAR});
        auto panel = makePanel(WITH_YEAR);
        openEditor(*panel);
        log.clear();
        save(*panel);
        // If the title were compared with the editor's converted text, an untouched title would
        // look edited and be written back altered.
        EXPECT_EQ(log.count(QStringLiteral("UPDATE papers")), 0) << title.toStdString();
        EXPECT_EQ(stored(WITH_YEAR).title, title);

        // An edit elsewhere in the title keeps the untouched characters.
        openEditor(*panel);
        auto *field = part<QTextEdit>(*panel, "titleField");
        field->setFocus();
        field->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, QStringLiteral(" 2"));
        field->moveCursor(QTextCursor::Start);
        QTest::keyClick(field, Qt::Key_Delete);
        save(*panel);
        const QString edited = title.mid(1) + " 2";
        EXPECT_TRUE(QTest::qWaitFor([&] { return stored(WITH_YEAR).title == edited; }, 5000))
            << stored(WITH_YEAR).title.toStdString();
        // The view model's reload reaches the panel before the next title is stored.
        EXPECT_TRUE(QTest::qWaitFor([&] { return details(*panel).paper().title == edited; }, 5000));
        drain();
    }
}

TEST_F(PaperDetailPanelTest, NoYearStaysNoYearWithoutAnUpdate)
{
    auto panel = makePanel(PAPER_A);
    openEditor(*panel);
    part<QLineEdit>(*panel, "yearField")->setText(QStringLiteral("soon"));
    log.clear();
    save(*panel);
    // The pattern matches reads as well as updates of the table. "soon" yields no year and the
    // paper has none, so nothing differs and nothing is asked, unlike the case of "20x1" on a
    // paper with a year.
    EXPECT_EQ(log.count(QStringLiteral("papers")), 0);
    EXPECT_FALSE(stored(PAPER_A).year.has_value());
}

TEST(DetailsViewYear, WholeDecimalNumbersOnly)
{
    // A sign and leading zeros are accepted, and both ends of the 64-bit range fit. One more than
    // the maximum gives no value instead of wrapping around, and only ASCII digits count, though
    // other scripts have digits of their own.
    const std::pair<const char *, std::optional<qint64>> cases[] = {
        {"1999", 1999},
        {"+1999", 1999},
        {"-44", -44},
        {"0007", 7},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"19 99", std::nullopt},
        {"1999.0", std::nullopt},
        {"1e3", std::nullopt},
        {"--5", std::nullopt},
        {"\u0661\u0669\u0669\u0669", std::nullopt}, // Arabic-Indic digits
        {"\uff11\uff19", std::nullopt}, // full-width digits
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(DetailsView::parseYear(QString::fromUtf8(text)), expected) << text;
}

TEST_F(PaperDetailPanelTest, AnotherPaperClosesTheEditorAndKeepsTheTexts)
{
    auto panel = makePanel(WITH_YEAR);
    openEditor(*panel);
    part<QLineEdit>(*panel, "authorsField")->setText(QStringLiteral("typed"));
    part<QLineEdit>(*panel, "newTagField")->setText(QStringLiteral("half"));
    // The change travels by the selection signal to setPaper, which closes the editor and updates
    // the header but leaves the typed texts in their fields.
    vm->setSelectedPaper(stored(PAPER_A));
    EXPECT_FALSE(details(*panel).isEditing());
    EXPECT_EQ(part<QLineEdit>(*panel, "authorsField")->text(), QStringLiteral("typed"));
    EXPECT_EQ(part<QLineEdit>(*panel, "newTagField")->text(), QStringLiteral("half"));
    EXPECT_EQ(part<LineClampedLabel>(*panel, "headerTitle")->text(), QStringLiteral("Paper A"));
}

TEST_F(PaperDetailPanelTest, AddsATrimmedTagAndEmptiesTheField)
{
    auto panel = makePanel(WITH_YEAR);
    auto *field = part<QLineEdit>(*panel, "newTagField");
    auto *add = part<QPushButton>(*panel, "addTagButton");

    // Text made of blanks disables the button, but Return in the field is a second way in and must
    // refuse it as well, without a query and without emptying the field.
    field->setText(QStringLiteral("  \t "));
    EXPECT_FALSE(add->isEnabled());
    log.clear();
    QTest::keyClick(field, Qt::Key_Return);
    drain();
    EXPECT_EQ(log.count(QStringLiteral("tags")), 0);
    EXPECT_EQ(field->text(), QStringLiteral("  \t "));

    field->setText(QStringLiteral("  Deep Learning  "));
    EXPECT_TRUE(add->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), QString()); // at once, before the store answers
    drain();
    // The two orders differ: the stored tags are read back sorted, with capitals before the
    // underscore and small letters, while the new chip is placed after the existing ones.
    EXPECT_EQ(storedTags(WITH_YEAR), QStringList({"Deep Learning", "_currently_reading", "ml", "nlp"}));
    EXPECT_EQ(chipLabels(*panel), QStringList({"ml", "nlp", "Deep Learning"}));

    field->setText(QStringLiteral("stats"));
    // The button must lead to the same result as the Return key.
    QTest::mouseClick(add, Qt::LeftButton);
    drain();
    EXPECT_TRUE(storedTags(WITH_YEAR).contains(QStringLiteral("stats")));
}

TEST_F(PaperDetailPanelTest, ChipRemovesItsTag)
{
    auto panel = makePanel(WITH_YEAR);
    TagChip *ml = nullptr;
    for (TagChip *chip : panel->findChildren<TagChip *>()) {
        if (chip->label() == QStringLiteral("ml"))
            ml = chip;
    }
    ASSERT_NE(ml, nullptr);
    QTest::mouseClick(ml->removeButton(), Qt::LeftButton);
    drain();
    // The hidden tag has no chip but must stay stored when a visible one is removed.
    EXPECT_EQ(storedTags(WITH_YEAR), QStringList({"_currently_reading", "nlp"}));
    EXPECT_EQ(chipLabels(*panel), QStringList({"nlp"}));
}

TEST_F(PaperDetailPanelTest, OpenFileHandsTheFileToTheDesktop)
{
    // Created before the panel, so the URL handler is in place before the click and is removed
    // after the panel is gone. Without it the desktop would be asked to open the file.
    OpenedUrls opened;
    auto panel = makePanel(WITH_YEAR);
    QTest::mouseClick(part<QPushButton>(*panel, "openFileButton"), Qt::LeftButton);
    EXPECT_EQ(opened.urls(), QList<QUrl>({QUrl::fromLocalFile(QStringLiteral("/papers/deep nets.pdf"))}));
}

} // namespace
} // namespace quarrylume::testing
