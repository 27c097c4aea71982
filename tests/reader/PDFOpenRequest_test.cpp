/*
 * Pins down the open request as a value and as JSON: which fields count for equality and hash,
 * that each made request gets its own id, and what the reader takes or refuses. Most tests start
 * from fullRequest or a bare id and URL and change one thing, so a failure points at one field.
 * Writing is compared character by character, while reading also takes some forms that the writer
 * does not produce. A field that is missing though required, or of the wrong type, raises Error
 * instead of giving a partly filled request.
 */
#include "reader/PDFOpenRequest.h"

#include "model/Error.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quarrylume;

namespace {

const QUuid SAMPLE_ID = QUuid::fromString(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"));
// The form the writer must give: upper case and no braces. QUuid::toString gives lower case in
// braces by default, so the expected text is spelled out here.
const char *SAMPLE_ID_TEXT = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";

// Sets every optional field, so that a test can clear or change one at a time. The accent and the
// space in the file name make the URL need percent-encoding.
PDFOpenRequest fullRequest()
{
    return PDFOpenRequest{SAMPLE_ID,
                          QUrl::fromLocalFile(QStringLiteral("/papers/Caf\u00e9 notes.pdf")),
                          12,
                          QStringLiteral("0123456789abcdef0123456789abcdef"),
                          QStringLiteral("topology"),
                          QStringLiteral("open sets")};
}

} // namespace

TEST(PDFOpenRequestTest, EqualityAndHashCoverEveryField)
{
    const PDFOpenRequest a = fullRequest();
    PDFOpenRequest decomposed = a;
    decomposed.highlightText = QStringLiteral("open sets");
    // The same word as below, here as e plus a combining accent (five code units) and there as one
    // letter (four). A comparison of raw code units would tell them apart, so equality and hash
    // both have to treat the two spellings as one.
    decomposed.searchText = QStringLiteral("Cafe\u0301");
    PDFOpenRequest composed = a;
    composed.searchText = QStringLiteral("Caf\u00e9");
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(qHash(composed), qHash(decomposed));

    // One copy per field, each changed in that field alone. A field forgotten by equality or by
    // the hash makes its copy match the original.
    std::vector<PDFOpenRequest> variants(6, a);
    variants[0].id = QUuid::createUuid();
    variants[1].url = QUrl::fromLocalFile(QStringLiteral("/papers/other.pdf"));
    variants[2].page.reset();
    variants[3].paperId.reset();
    variants[4].searchText = QString(); // present but empty differs from present "topology"
    variants[5].highlightText.reset();
    for (const PDFOpenRequest &variant : variants) {
        EXPECT_NE(variant, a);
        EXPECT_NE(qHash(variant), qHash(a));
    }

    // The content is the same in both; just the presence differs, which has to count too.
    PDFOpenRequest emptyText = a, absentText = a;
    emptyText.searchText = QString();
    absentText.searchText.reset();
    EXPECT_NE(emptyText, absentText);
}

TEST(PDFOpenRequestTest, MakeGivesFreshIds)
{
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/a.pdf"));
    const PDFOpenRequest first = PDFOpenRequest::make(url, 3);
    const PDFOpenRequest second = PDFOpenRequest::make(url, 3);
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, second.id);
    // The id takes part in equality, so asking twice for the same file and page gives two distinct
    // requests.
    EXPECT_NE(first, second);
}

TEST(PDFOpenRequestTest, JsonKeepsKeyOrderLeavesOutAbsentFieldsAndRoundTrips)
{
    const PDFOpenRequest full = fullRequest();
    // The order is fixed by the writer: a plain QJsonObject would sort the keys and put
    // highlightText first. The accented letter is two UTF-8 bytes, hence %C3%A9.
    EXPECT_EQ(full.toJson().toStdString(),
              std::string("{\"id\":\"") + SAMPLE_ID_TEXT
                  + "\",\"url\":\"file:///papers/Caf%C3%A9%20notes.pdf\",\"page\":12,"
                    "\"paperId\":\"0123456789abcdef0123456789abcdef\",\"searchText\":\"topology\","
                    "\"highlightText\":\"open sets\"}");
    EXPECT_EQ(PDFOpenRequest::fromJson(full.toJson()), full);

    const PDFOpenRequest bare{SAMPLE_ID, QUrl::fromLocalFile(QStringLiteral("/a.pdf"))};
    EXPECT_EQ(bare.toJson().toStdString(),
              std::string("{\"id\":\"") + SAMPLE_ID_TEXT + "\",\"url\":\"file:///a.pdf\"}");
    EXPECT_EQ(PDFOpenRequest::fromJson(bare.toJson()), bare);

    // One request stands in the list twice, so order and duplicates both have to survive.
    const QList<PDFOpenRequest> list{full, bare, full};
    EXPECT_EQ(PDFOpenRequest::listFromJson(PDFOpenRequest::listToJson(list)), list);
    EXPECT_EQ(PDFOpenRequest::listToJson({}), "[]");
}

TEST(PDFOpenRequestTest, ReadingAcceptsLenientForms)
{
    struct Case {
        const char *name;
        QByteArray json;
        PDFOpenRequest expected;
    };
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/a b.pdf"));
    const PDFOpenRequest bare{SAMPLE_ID, url};
    PDFOpenRequest withPage = bare;
    withPage.page = 4;
    const std::vector<Case> cases = {
        {"lower-case id", R"({"id":"3f2504e0-4f89-11d3-9a0c-0305e82c3301","url":"file:///a%20b.pdf"})", bare},
        {"escaped slashes", R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","url":"file:\/\/\/a%20b.pdf"})", bare},
        {"nulls are absent",
         R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","url":"file:///a%20b.pdf","page":null,)"
         R"("paperId":null,"searchText":null,"highlightText":null})",
         bare},
        {"extra keys ignored",
         R"({"zoom":2,"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","url":"file:///a%20b.pdf","page":4,"x":[1]})",
         withPage},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PDFOpenRequest::fromJson(c.json), c.expected) << c.name;
}

TEST(PDFOpenRequestTest, MalformedFieldFailsTheWholeRead)
{
    const QByteArray good = R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","url":"file:///a.pdf"})";
    // Shows that the common base is readable, so a throw below comes from what was changed in it.
    ASSERT_NO_THROW(PDFOpenRequest::fromJson(good));
    // An id in braces is refused although QUuid itself would parse it, and null is no substitute
    // for a required field. The large page number is 2^64 - 1, beyond any signed 64-bit integer,
    // and must fail instead of wrapping round to -1.
    const std::vector<QByteArray> broken = {
        R"({"url":"file:///a.pdf"})",
        R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301"})",
        R"({"id":"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}","url":"file:///a.pdf"})",
        R"({"id":"3F2504E04F8911D39A0C0305E82C3301","url":"file:///a.pdf"})",
        R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C330G","url":"file:///a.pdf"})",
        R"({"id":null,"url":"file:///a.pdf"})",
        R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","url":""})",
        R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","url":"file:///a b%zz.pdf"})",
        R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","url":7})",
        R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","url":"file:///a.pdf","page":"2"})",
        R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","url":"file:///a.pdf","page":2.5})",
        R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","url":"file:///a.pdf","page":18446744073709551615})",
        R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","url":"file:///a.pdf","paperId":5})",
        R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","url":"file:///a.pdf","searchText":[]})",
        R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","url":"file:///a.pdf","highlightText":true})",
        R"(["not an object"])",
        "not json",
    };
    for (const QByteArray &json : broken)
        EXPECT_THROW(PDFOpenRequest::fromJson(json), Error) << json.toStdString();

    // One bad element spoils the list.
    EXPECT_THROW(PDFOpenRequest::listFromJson("[" + good + ",{\"id\":\"x\",\"url\":\"file:///b.pdf\"}]"), Error);
    // A single object is not taken as a list of one.
    EXPECT_THROW(PDFOpenRequest::listFromJson(good), Error);
}
