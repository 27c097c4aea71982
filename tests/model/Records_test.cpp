/*
 * Pins down how the model records compare, hash and convert to and from JSON, and when bookmark
 * changes are announced. The JSON tests compare the exact text, so renaming or reordering a key
 * fails them, then parse it again and expect an equal record. Decoding is strict: input lacking a
 * required key, or with a wrong type, gives no record at all in place of a partly filled one.
 */
#include "model/Bookmark.h"
#include "model/BookmarkEvents.h"
#include "model/Paper.h"
#include "model/SearchResult.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quarrylume;

namespace {

// The title holds a precomposed é, the counterpart of the decomposed form in the equality test,
// and the year is set so that tests can take it away.
Paper samplePaper()
{
    return Paper{QStringLiteral("0123456789abcdef0123456789abcdef"), QStringLiteral("Caf\u00e9 Theory"),
                 QStringLiteral("Ada, Bob"), 2021, 12, QStringLiteral("/c/x.jpg"), QStringLiteral("/p/x.pdf"),
                 {QStringLiteral("Topology"), QStringLiteral("_currently_reading")}};
}

} // namespace

TEST(PaperTest, EqualityUsesCanonicalEquivalenceAndTagOrder)
{
    Paper a = samplePaper();
    Paper b = a;
    b.title = QStringLiteral("Cafe\u0301 Theory"); // decomposed é
    EXPECT_EQ(a, b);
    // Equal papers must hash alike or hash containers would miss them, so the hash too has to
    // treat both spellings of é as one.
    EXPECT_EQ(qHash(a), qHash(b));

    Paper reordered = a;
    std::swap(reordered.tags[0], reordered.tags[1]);
    EXPECT_NE(a, reordered);
    // Hashes of unequal values may collide in general; what is pinned here is that tag order
    // enters the hash.
    EXPECT_NE(qHash(a), qHash(reordered));

    Paper noYear = a;
    noYear.year.reset();
    EXPECT_NE(a, noYear);
}

TEST(PaperTest, JsonKeepsKeyOrderAndRoundTrips)
{
    const Paper paper = samplePaper();
    const QByteArray json = paper.toJson();
    EXPECT_EQ(json.toStdString(),
              "{\"id\":\"0123456789abcdef0123456789abcdef\",\"title\":\"Caf\u00e9 Theory\",\"authors\":\"Ada, Bob\","
              "\"year\":2021,\"page_count\":12,\"cover_path\":\"/c/x.jpg\",\"filepath\":\"/p/x.pdf\","
              "\"tags\":[\"Topology\",\"_currently_reading\"]}");
    EXPECT_EQ(Paper::fromJson(json), paper);

    Paper noYear = paper;
    noYear.year.reset();
    // A missing year drops the key altogether and is not written as null, though reading accepts
    // either form.
    EXPECT_FALSE(noYear.toJson().contains("\"year\""));
    EXPECT_EQ(Paper::fromJson(noYear.toJson()), noYear);
}

TEST(PaperTest, DecodingRequiresEveryKeyButYear)
{
    // Acceptable as it stands: it has no year, and the unknown key "extra" is ignored. That key
    // also serves as the place where the variants below put a year.
    const QByteArray base = R"({"id":"a","title":"t","authors":"","page_count":1,"cover_path":"","filepath":"/f","tags":[],"extra":1})";
    const auto decoded = Paper::fromJson(base);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->year);

    const auto withNull = Paper::fromJson(QByteArray(base).replace("\"extra\":1", "\"year\":null"));
    ASSERT_TRUE(withNull);
    EXPECT_FALSE(withNull->year);

    // One defect per entry: a missing key, a number given as a string, a tag that is no string, a
    // year of the wrong type, a missing id, an array at the top level, and text that is not JSON.
    // The bad year shows that an optional key is still type-checked when present. Each entry
    // copies base first, because replace() changes the array in place.
    const std::vector<QByteArray> broken = {
        QByteArray(base).replace("\"page_count\":1,", ""),
        QByteArray(base).replace("\"page_count\":1", "\"page_count\":\"1\""),
        QByteArray(base).replace("\"tags\":[]", "\"tags\":[1]"),
        QByteArray(base).replace("\"extra\":1", "\"year\":\"2020\""),
        QByteArray(base).replace("\"id\":\"a\",", ""),
        "[]",
        "not json",
    };
    for (const QByteArray &json : broken)
        EXPECT_FALSE(Paper::fromJson(json)) << json.toStdString();
}

TEST(SearchResultTest, JsonOrderAndPassageOrderMatters)
{
    // 0.75 is exact in binary, so the score prints without rounding digits. The null cover path is
    // written as "" and still compares equal after reading.
    SearchResult result{QStringLiteral("p1"), QStringLiteral("T"), QStringLiteral("/f.pdf"), QString(),
                        {{QStringLiteral("...a..."), 1}, {QStringLiteral("...b..."), 2}}, 0.75};
    EXPECT_EQ(result.toJson().toStdString(),
              R"({"paper_id":"p1","title":"T","filepath":"/f.pdf","cover_path":"","passages":[{"text":"...a...","page":1},{"text":"...b...","page":2}],"score":0.75})");
    EXPECT_EQ(SearchResult::fromJson(result.toJson()), result);

    SearchResult swapped = result;
    std::swap(swapped.passages[0], swapped.passages[1]);
    EXPECT_NE(result, swapped);
    // Refused for its missing score; the empty passages list is not what this case is about.
    EXPECT_FALSE(SearchResult::fromJson(R"({"paper_id":"p1","title":"T","filepath":"","cover_path":"","passages":[]})"));
}

TEST(BookmarkTest, JsonOrderAndRequiredKeys)
{
    // The fields are given in member order, with the paper id second, while the JSON puts
    // "paper_id" after "label".
    const Bookmark bookmark{QStringLiteral("u1"), QStringLiteral("p1"), QStringLiteral("text"), 3, QString(),
                            QStringLiteral("2024-05-01T12:34:56Z")};
    EXPECT_EQ(bookmark.toJson().toStdString(),
              R"({"id":"u1","text":"text","page":3,"label":"","paper_id":"p1","created_at":"2024-05-01T12:34:56Z"})");
    EXPECT_EQ(Bookmark::fromJson(bookmark.toJson()), bookmark);
    EXPECT_FALSE(Bookmark::fromJson(R"({"id":"u1","text":"text","page":3,"paper_id":"p1","created_at":""})"));
}

TEST(BookmarkEventsTest, NotifiesOnlyOnChange)
{
    BookmarkEvents events;
    QSignalSpy spy(&events, &BookmarkEvents::lastChangeChanged);
    // Setting the same value twice signals once. A new UUID for the same paper counts as a change,
    // so two edits in a row to one paper's bookmarks both get through.
    const BookmarkEvents::Change first{QStringLiteral("p1"), QUuid::createUuid()};
    events.setLastChange(first);
    events.setLastChange(first);
    EXPECT_EQ(spy.count(), 1);
    events.setLastChange(BookmarkEvents::Change{QStringLiteral("p1"), QUuid::createUuid()});
    EXPECT_EQ(spy.count(), 2);
}
