/*
 * Tests finding an ISBN in text and looking the book up at an Open Library style service, played
 * by a loopback server. The fixture points the base address setting at its server; a test then
 * sets a route, runs the lookup with standard output captured, and checks the result, the printed
 * text and often the requests the server saw. Three outcomes are kept apart: a result with nothing
 * printed, no result with nothing printed, and no result with one failure line. The setting and
 * the captured output belong to the whole process, so lookups through the fixture must run one at
 * a time.
 */
#include "indexing/PDFIndexer.h"
#include "model/ApplicationSettings.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace quarrylume;
using quarrylume::testing::LoopbackHttpServer;
using Response = LoopbackHttpServer::Response;

namespace {

const QString ISBN = QStringLiteral("9780306406157");
// Compared in full, including the order of the parameters, and as a list of one, which also shows
// that a lookup sends a single request.
const QString REQUEST_TARGET = QStringLiteral("/api/books?bibkeys=ISBN:9780306406157&format=json&jscmd=data");
const QString FAILURE_PREFIX = QStringLiteral("PDFIndexer: Open Library lookup failed: ");

void setBaseUrl(const QString &url)
{
    applicationSettings()->setValue(QStringLiteral("BookMetadataBaseURL"), url);
}

// What one lookup returned together with what it printed, since an empty result can be silent or
// explained.
struct Printed {
    std::optional<PDFIndexer::LookupResult> result;
    QString output;
};

class BookMetadataLookup : public ::testing::Test {
protected:
    // The server is a member and therefore already listening here. Tests that need another address
    // overwrite this value afterwards.
    void SetUp() override { setBaseUrl(server.baseUrl()); }
    void TearDown() override { applicationSettings()->remove(QStringLiteral("BookMetadataBaseURL")); }

    // The route names just the path, so it answers whatever ISBN the query asks for, unless a
    // route with the full query is set as well.
    void answer(const QByteArray &json) { server.setRoute(QStringLiteral("/api/books"), Response::json(json)); }

    // Output capture works on the whole process and cannot be nested, so this must not be called
    // from several threads at once.
    Printed lookup(const QString &isbn = ISBN, std::stop_token stop = {})
    {
        ::testing::internal::CaptureStdout();
        auto result = PDFIndexer::lookupBookMetadata(isbn, std::move(stop));
        // The capture is read after the lookup has returned, so the text holds all that it
        // printed, and standard output is restored for the test's own messages.
        return {std::move(result), QString::fromStdString(::testing::internal::GetCapturedStdout())};
    }

    LoopbackHttpServer server;
};

} // namespace

TEST(ExtractISBN, FindsTheNumberAfterTheLabel)
{
    // The label matches in any letter case and may carry -10 or -13, which is not taken for part
    // of the number. Hyphens, spaces and line breaks are dropped: 0-306-40615-2 becomes
    // 0306406152. A final X keeps its case, but an x after ten complete digits is left out. The
    // first labelled number wins; without a label, or with too few digits, as the eight in
    // 0-306-4061, there is none.
    const struct {
        const char *text;
        std::optional<QString> isbn;
    } cases[] = {
        {"ISBN: 0-306-40615-2", QStringLiteral("0306406152")},
        {"isbn 978 0 306 40615 7", QStringLiteral("9780306406157")},
        {"ISBN-13: 978-0-306-40615-7", QStringLiteral("9780306406157")},
        {"ISBN-10: 0-8044-2957-X", QStringLiteral("080442957X")},
        {"Printed 2001. Isbn:0306406152x and more", QStringLiteral("0306406152")},
        {"see ISBN 080442957x", QStringLiteral("080442957x")},
        {"ISBN 979-10-90636-07-1", QStringLiteral("9791090636071")},
        {"First ISBN 0-306-40615-2, then ISBN 0-8044-2957-X", QStringLiteral("0306406152")},
        {"Line one\nISBN:\n0 306\n40615 2", QStringLiteral("0306406152")},
        {"0-306-40615-2", std::nullopt},
        {"9780306406157 without a label", std::nullopt},
        {"ISBN 0-306-4061", std::nullopt},
        {"ISBN: none given", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PDFIndexer::extractISBN(QString::fromUtf8(c.text)), c.isbn) << c.text;
}

TEST(ExtractISBN, TakesOnlyAsciiDigits)
{
    // Arabic-Indic and full-width digits are digits to ICU, but no ISBN the service knows.
    EXPECT_EQ(PDFIndexer::extractISBN(QStringLiteral("ISBN \u0660\u0663\u0660\u0666\u0664\u0660\u0666\u0661\u0665\u0662")),
              std::nullopt);
    // These digits, like the Arabic-Indic ones above, spell 0306406152, so it is the script and
    // not the number that is refused.
    EXPECT_EQ(PDFIndexer::extractISBN(QStringLiteral("ISBN \uFF10\uFF13\uFF10\uFF16\uFF14\uFF10\uFF16\uFF11\uFF15\uFF12")),
              std::nullopt);
    // A label followed by unusable digits does not end the search; the next label is still tried.
    EXPECT_EQ(PDFIndexer::extractISBN(QStringLiteral("ISBN \u0660\u0663 then ISBN 0-306-40615-2")),
              QStringLiteral("0306406152"));
}

TEST_F(BookMetadataLookup, ReadsTheBookFromTheAnswer)
{
    // Of the five authors, the one without a name, the plain text and the one with a numeric name
    // are skipped, which leaves "A, B". Subjects are filtered the same way. In the date the lone 5
    // is passed over and 2001 is taken.
    answer(R"({"ISBN:9780306406157": {
        "title": "Unicode Plötze",
        "authors": [{"name": "A"}, {"url": "no name"}, "plain text", {"name": 7}, {"name": "B"}],
        "publish_date": "March 5, 2001",
        "subjects": [{"name": "Algebraic topology"}, {"id": 3}, {"name": "Homotopy"}],
        "publishers": [{"name": "ignored"}]}})");
    const Printed printed = lookup();
    ASSERT_TRUE(printed.result);
    EXPECT_EQ(printed.result->title, QStringLiteral("Unicode Plötze"));
    EXPECT_EQ(printed.result->authors, QStringLiteral("A, B"));
    EXPECT_EQ(printed.result->year, 2001);
    EXPECT_EQ(printed.result->subjects, (QStringList{QStringLiteral("Algebraic topology"), QStringLiteral("Homotopy")}));
    EXPECT_EQ(printed.output, QString());
    EXPECT_EQ(server.requests(), QStringList{REQUEST_TARGET});
}

TEST_F(BookMetadataLookup, YearIsTheFirstFourDigitRun)
{
    // The run needs no boundary around it: c1999 gives 1999, and 12345 gives 1234. Two digits are
    // too few, so "May 99" has no year.
    const struct {
        const char *publishDate;
        std::optional<qint64> year;
    } cases[] = {
        {R"("1998-2001")", 1998},
        {R"("c1999")", 1999},
        {R"("12345")", 1234},
        {R"("May 99")", std::nullopt},
        {R"("n.d.")", std::nullopt},
        {R"(1999)", std::nullopt}, // not text
    };
    for (const auto &c : cases) {
        // The date is inserted as raw JSON with its own quotes, which lets the last case send a
        // bare number.
        answer(QByteArray(R"({"ISBN:9780306406157": {"title": "T", "authors": [{"name": "A"}],
                              "subjects": [{"name": "S"}], "publish_date": )") + c.publishDate + "}}");
        const Printed printed = lookup();
        // A date that cannot be read costs the year alone; the book and its other fields are still
        // returned.
        ASSERT_TRUE(printed.result) << c.publishDate;
        EXPECT_EQ(printed.result->year, c.year) << c.publishDate;
        EXPECT_EQ(printed.result->title, QStringLiteral("T"));
        EXPECT_EQ(printed.result->authors, QStringLiteral("A"));
        EXPECT_EQ(printed.result->subjects, QStringList{QStringLiteral("S")});
    }
}

TEST_F(BookMetadataLookup, BookWithoutFieldsGivesAnEmptyResult)
{
    // Each field has the wrong JSON type and the date is absent. The book was found, so the result
    // exists with empty fields, unlike the answers without the book, which give no result.
    answer(R"({"ISBN:9780306406157": {"title": 12, "authors": "A", "subjects": {}}})");
    const Printed printed = lookup();
    ASSERT_TRUE(printed.result);
    EXPECT_EQ(printed.result->title, QString());
    EXPECT_EQ(printed.result->authors, QString());
    EXPECT_EQ(printed.result->year, std::nullopt);
    EXPECT_TRUE(printed.result->subjects.isEmpty());
    EXPECT_EQ(printed.output, QString());
}

TEST_F(BookMetadataLookup, AnswerWithoutTheBookGivesNothingSilently)
{
    // All of these are valid JSON, so nothing counts as a failure and nothing is printed: the
    // entry is absent, belongs to another ISBN, is not an object, or sits in an array instead of
    // an object.
    for (const QByteArray &json : {QByteArray("{}"), QByteArray(R"({"ISBN:0306406152": {"title": "Other"}})"),
                                  QByteArray(R"({"ISBN:9780306406157": ["not", "an", "object"]})"),
                                  QByteArray(R"([{"ISBN:9780306406157": {}}])"), QByteArray("null")}) {
        answer(json);
        const Printed printed = lookup();
        EXPECT_FALSE(printed.result) << json.constData();
        EXPECT_EQ(printed.output, QString()) << json.constData();
    }
}

TEST_F(BookMetadataLookup, AnswerThatIsNotJsonPrintsTheFailureLine)
{
    server.setRoute(QStringLiteral("/api/books"),
                    Response::page(404, "text/html", "<html><body>Not Found</body></html>"));
    const Printed printed = lookup();
    EXPECT_FALSE(printed.result);
    // The failure comes from parsing the HTML body; the 404 itself is not what gets reported. The
    // code is left open here.
    EXPECT_TRUE(printed.output.startsWith(FAILURE_PREFIX + QStringLiteral("Error Domain=JSONParsing Code=")))
        << printed.output.toStdString();
    EXPECT_TRUE(printed.output.endsWith(QLatin1Char('\n')));
    // With the check above, this means a single newline at the very end: one failure, one line.
    EXPECT_EQ(printed.output.count(QLatin1Char('\n')), 1);
}

TEST_F(BookMetadataLookup, ServerThatNeverAnswersTimesOut)
{
    server.setRoute(QStringLiteral("/api/books"), Response::silent());
    const Printed printed = lookup();
    EXPECT_FALSE(printed.result);
    // The space after the number belongs to the check; without it, a code such as 280 would match
    // too.
    EXPECT_TRUE(printed.output.startsWith(FAILURE_PREFIX + QStringLiteral("Error Domain=BookMetadataLookup Code=28 ")))
        << printed.output.toStdString();
    // The request did arrive, so it was the wait for an answer that ran out, and it was not tried
    // again.
    EXPECT_EQ(server.requests(), QStringList{REQUEST_TARGET});
}

TEST_F(BookMetadataLookup, StopRequestCancelsTheRequest)
{
    server.setRoute(QStringLiteral("/api/books"), Response::silent());
    std::stop_source source;
    std::thread stopper([&] {
        // Waits until the server has seen the request, so that the stop hits a lookup already in
        // flight and not one that has yet to start.
        while (server.requests().isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        source.request_stop();
    });
    const Printed printed = lookup(ISBN, source.get_token());
    // The thread uses the source and the server by reference, and destroying a thread that was not
    // joined would end the process.
    stopper.join();
    EXPECT_FALSE(printed.result);
    // Cancelling has its own error domain, so it cannot be confused with the timeout that a silent
    // server would otherwise cause.
    EXPECT_TRUE(printed.output.startsWith(FAILURE_PREFIX + QStringLiteral("Error Domain=Quarrylume.Cancelled ")))
        << printed.output.toStdString();
}

TEST_F(BookMetadataLookup, AlreadyStoppedSendsNothing)
{
    // A good answer is ready, so the stop alone explains the missing result.
    answer(R"({"ISBN:9780306406157": {"title": "T"}})");
    std::stop_source source;
    source.request_stop();
    const Printed printed = lookup(ISBN, source.get_token());
    EXPECT_FALSE(printed.result);
    EXPECT_TRUE(printed.output.startsWith(FAILURE_PREFIX)) << printed.output.toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(BookMetadataLookup, NoConnectionPrintsTheFailureLine)
{
    QString closedBase;
    {
        // Leaving the block destroys this server and gives up its port, which leaves an address
        // where nothing listens.
        LoopbackHttpServer gone;
        closedBase = gone.baseUrl();
    }
    setBaseUrl(closedBase);
    const Printed printed = lookup();
    EXPECT_FALSE(printed.result);
    EXPECT_TRUE(printed.output.startsWith(FAILURE_PREFIX + QStringLiteral("Error Domain=BookMetadataLookup Code=7 ")))
        << printed.output.toStdString();
}

TEST_F(BookMetadataLookup, BaseAddressMayCarryAPath)
{
    answer(R"({"ISBN:9780306406157": {"title": "T"}})");
    // The trailing slash must not be doubled: the server has to see /api/books, not //api/books.
    setBaseUrl(server.baseUrl() + QStringLiteral("/"));
    const Printed printed = lookup();
    ASSERT_TRUE(printed.result);
    EXPECT_EQ(server.requests(), QStringList{REQUEST_TARGET});
}

TEST_F(BookMetadataLookup, InvalidBaseAddressGivesNothingSilently)
{
    answer(R"({"ISBN:9780306406157": {"title": "T"}})");
    // An address that cannot be used at all counts as no lookup and stays silent, whereas a
    // well-formed one with a forbidden scheme prints a failure line.
    for (const QString &base : {QStringLiteral("not an address"), QStringLiteral("http://"), QString()}) {
        setBaseUrl(base);
        const Printed printed = lookup();
        EXPECT_FALSE(printed.result) << base.toStdString();
        EXPECT_EQ(printed.output, QString()) << base.toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(BookMetadataLookup, OnlyHttpSchemesAreFetched)
{
    // Uses the port of the running server, so the empty request list below shows that no request
    // reached it even though something was listening.
    setBaseUrl(QStringLiteral("ftp://127.0.0.1:%1").arg(server.port()));
    const Printed printed = lookup();
    EXPECT_FALSE(printed.result);
    EXPECT_TRUE(printed.output.startsWith(FAILURE_PREFIX)) << printed.output.toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(BookMetadataLookup, PlainHttpIsRefusedExceptOnALoopbackHost)
{
    answer(R"({"ISBN:9780306406157": {"title": "T"}})");
    // An upper-case scheme is treated like http, and a private network address is not a loopback
    // host. The ftp row shows that a loopback host does not excuse other schemes.
    for (const QString &base : {QStringLiteral("http://books.example.org"), QStringLiteral("HTTP://10.0.0.1:%1"),
                                QStringLiteral("ftp://127.0.0.1:%1")}) {
        // The first address has no place marker, so the port is filled in only where there is one.
        setBaseUrl(base.contains(QLatin1String("%1")) ? base.arg(server.port()) : base);
        const Printed printed = lookup();
        EXPECT_FALSE(printed.result) << base.toStdString();
        EXPECT_TRUE(printed.output.startsWith(FAILURE_PREFIX + QStringLiteral("Error Domain=BookMetadataLookup Code=1 ")))
            << printed.output.toStdString();
        EXPECT_TRUE(printed.output.contains(QStringLiteral("https"))) << printed.output.toStdString();
    }
    // Checked before the loop below, whose lookups do reach the server.
    EXPECT_TRUE(server.requests().isEmpty());

    // Plain http is accepted for these hosts, and the name is compared without regard to letter
    // case.
    for (const QString &host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), QStringLiteral("LocalHost")}) {
        setBaseUrl(QStringLiteral("http://%1:%2").arg(host).arg(server.port()));
        EXPECT_TRUE(lookup().result) << host.toStdString();
    }
}

TEST_F(BookMetadataLookup, RedirectsAreFollowedOnlyToHttps)
{
    // The target is a loopback host on purpose: the exception that lets the base address use plain
    // http there does not extend to redirects.
    const QString elsewhere = QStringLiteral("127.0.0.1:%1/moved").arg(server.port());
    // A complete, valid book, so following the plain redirect would show up as a result.
    server.setRoute(QStringLiteral("/moved"), Response::json(R"({"ISBN:9780306406157": {"title": "Injected"}})"));
    const QString refused = FAILURE_PREFIX + QStringLiteral("Error Domain=BookMetadataLookup Code=1 ");
    const struct {
        QString location;
        bool followed;
    } cases[] = {
        {QStringLiteral("http://") + elsewhere, false}, // never fetched in clear
        {QStringLiteral("https://") + elsewhere, true}, // tried, but the plain server cannot speak TLS
    };
    for (const auto &c : cases) {
        server.setRoute(QStringLiteral("/api/books"), Response::redirect(c.location.toLatin1()));
        const Printed printed = lookup();
        EXPECT_FALSE(printed.result) << c.location.toStdString();
        EXPECT_TRUE(printed.output.startsWith(FAILURE_PREFIX)) << printed.output.toStdString();
        // Both cases fail, and the code tells them apart: code 1 is the refusal of the http
        // target, while the https one is attempted and fails with a different error.
        EXPECT_EQ(printed.output.startsWith(refused), !c.followed) << printed.output.toStdString();
    }
    EXPECT_FALSE(server.requests().contains(QStringLiteral("/moved")));
}

TEST_F(BookMetadataLookup, ConcurrentLookupsAreIndependent)
{
    // Routed by its full query, so the server can give the two ISBNs different titles at the same
    // time; the route set next covers the other one.
    server.setRoute(QStringLiteral("/api/books?bibkeys=ISBN:0306406152&format=json&jscmd=data"),
                    Response::json(R"({"ISBN:0306406152": {"title": "Ten"}})"));
    answer(R"({"ISBN:9780306406157": {"title": "Thirteen"}})");
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized, so each thread writes its own slot without
    // a lock.
    std::vector<std::optional<PDFIndexer::LookupResult>> results(8);
    for (size_t i = 0; i < results.size(); ++i) {
        // The index is captured by value because the loop changes it while earlier threads may
        // still be running.
        threads.emplace_back([&, i] {
            // Calls the lookup directly, since the fixture's helper captures output for the whole
            // process. Even slots ask for the ten-digit number, odd ones for the thirteen-digit
            // one.
            results[i] = PDFIndexer::lookupBookMetadata(i % 2 ? ISBN : QStringLiteral("0306406152"));
        });
    }
    // All threads must have finished before the slots are read.
    for (std::thread &thread : threads)
        thread.join();
    for (size_t i = 0; i < results.size(); ++i) {
        ASSERT_TRUE(results[i]);
        // A title in the wrong slot would mean that lookups running together mixed up their
        // answers.
        EXPECT_EQ(results[i]->title, i % 2 ? QStringLiteral("Thirteen") : QStringLiteral("Ten"));
    }
}
