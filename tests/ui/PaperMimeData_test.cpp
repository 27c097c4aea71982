/*
 * Checks that a paper packed as drag data comes back equal, and that data which is not a complete
 * paper decodes to nullopt. The first test runs the encoder and decoder as a pair; the second
 * feeds the decoder alone with hand-made payloads.
 */
#include "ui/PaperMimeData.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace quarrylume::testing {
namespace {

TEST(PaperMimeDataTest, PaperTravelsWhole)
{
    const Paper paper{.id = "0123456789abcdef0123456789abcdef",
                      .title = "Ünïcode & \"quotes\"\nsecond line",
                      .authors = "A. Author, B. Author",
                      .year = 2021,
                      .pageCount = 12,
                      .coverPath = "/covers/x.jpg",
                      .filepath = "/papers/x y.pdf",
                      .tags = {"Physics", "_currently_reading"}};
    const std::unique_ptr<QMimeData> data = makePaperMimeData(paper);
    EXPECT_TRUE(data->hasFormat("application/x-quarrylume-paper+json"));
    EXPECT_EQ(paperFromMimeData(data.get()), paper);

    Paper yearless = paper;
    // A missing year has to come back as missing, not as some number such as 0.
    yearless.year.reset();
    EXPECT_EQ(paperFromMimeData(makePaperMimeData(yearless).get()), yearless);
}

TEST(PaperMimeDataTest, AnythingElseIsRefused)
{
    EXPECT_EQ(paperFromMimeData(nullptr), std::nullopt);

    QMimeData text;
    text.setText(QStringLiteral(R"({"id":"a"})"));
    EXPECT_EQ(paperFromMimeData(&text), std::nullopt);

    // The last three are valid JSON objects with one defect each: no tags, a number as id, and a
    // year given as a string. A wrong type is refused, not converted.
    const QList<QByteArray> payloads = {
        "",
        "not json",
        "[]",
        R"({"id":"a","title":"t","authors":"","page_count":1,"cover_path":"","filepath":"/f.pdf"})", // no tags
        R"({"id":1,"title":"t","authors":"","page_count":1,"cover_path":"","filepath":"/f.pdf","tags":[]})",
        R"({"id":"a","title":"t","authors":"","year":"2020","page_count":1,"cover_path":"","filepath":"/f.pdf","tags":[]})",
    };
    for (const QByteArray &payload : payloads) {
        QMimeData data;
        data.setData(PAPER_MIME_TYPE, payload);
        EXPECT_EQ(paperFromMimeData(&data), std::nullopt) << payload.toStdString();
    }
}

} // namespace
} // namespace quarrylume::testing
