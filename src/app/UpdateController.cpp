/*
 * Carries one update check from the user's request to the answer on screen. checkForUpdates()
 * blocks further requests and starts checkAndAnswer(), which awaits check(), allows requests
 * again, shows the box and emits answered(). check() tests the feed address on the calling thread,
 * then hands the fetch, the parsing and the version comparison to the single network thread.
 * Failures become answers of kind Failed, so they reach the screen the same way as a successful
 * check. Both coroutines hold a QPointer to the controller, because it can be destroyed while they
 * wait.
 */
#include "app/UpdateController.h"

#include "app/UpdateFeed.h"
#include "indexing/HttpGet.h"
#include "library/OffThread.h"
#include "model/Error.h"

#include <QCoroFuture>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <string>

namespace quarrylume {

namespace {

constexpr long HTTP_OK = 200;

// A feed is one small JSON object; anything near this size is not one.
constexpr qsizetype MAX_FEED_BYTES = 64 * 1024;

QString tr(const char *text)
{
    return UpdateController::tr(text);
}

UpdateCheckAnswer failed(const QString &reason)
{
    return {UpdateCheckAnswer::Kind::Failed, tr("Update Check Failed"), reason, std::nullopt};
}

QString fetchFailure(const Error &error)
{
    if (error.code() == BODY_TOO_LARGE)
        return tr("The update feed is larger than %1 KiB, far more than an update feed holds, so it was not read.")
            .arg(QString::number(MAX_FEED_BYTES / 1024));
    return tr("The update feed could not be fetched: %1").arg(error.description());
}

// What the fetched feed tells a build of `currentVersion`. Any thread.
UpdateCheckAnswer answerFor(const HttpAnswer &fetched, const QString &currentVersion)
{
    if (fetched.status != HTTP_OK)
        return failed(tr("The update feed could not be fetched (HTTP status %1).").arg(QString::number(fetched.status)));
    UpdateFeed feed;
    // Caught here so that the parser's message is shown as it stands; an error that reaches
    // check() through the outcome is worded as a failed fetch.
    try {
        feed = UpdateFeed::parse(fetched.body);
    } catch (const Error &error) {
        return failed(error.description());
    }
    // parse() has already accepted feed.version, so no order here means that this build's own
    // version is not a release number.
    const std::optional<int> order = compareVersions(feed.version, currentVersion);
    if (!order)
        return failed(tr("This build's version (%1) cannot be compared.").arg(currentVersion));
    // Zero and negative both count as up to date: with a feed at 1.2.0 and a build at 1.3.0 the
    // order is -1, and no download is offered.
    if (*order > 0)
        return {UpdateCheckAnswer::Kind::UpdateAvailable, tr("A New Version Is Available"),
                tr("Quarrylume %1 is available; you have %2.\nGet it from %3")
                    .arg(feed.version, currentVersion, feed.downloadUrl.toDisplayString()),
                feed.downloadUrl};
    return {UpdateCheckAnswer::Kind::UpToDate, tr("Quarrylume Is Up to Date"),
            tr("Quarrylume %1 is the newest version available.").arg(currentVersion), std::nullopt};
}

} // namespace

UpdateController::UpdateController(FeedAddress feedAddress, QObject *parent)
    : UpdateController(std::move(feedAddress), Options{}, parent)
{
}

UpdateController::UpdateController(FeedAddress feedAddress, Options options, QObject *parent)
    : QObject(parent), m_feedAddress(std::move(feedAddress)), m_options(std::move(options))
{
    m_network.setMaxThreadCount(1);
}

UpdateController::~UpdateController() = default;

void UpdateController::setCanCheck(bool value)
{
    if (m_canCheck == value)
        return;
    m_canCheck = value;
    Q_EMIT canCheckForUpdatesChanged();
}

void UpdateController::checkForUpdates(QWidget *window)
{
    if (!m_canCheck)
        return;
    // Cleared before the coroutine starts, because it runs inside this call until its first real
    // wait; with no feed address it even opens its answer before this function returns.
    setCanCheck(false);
    checkAndAnswer(window);
}

QCoro::Task<> UpdateController::checkAndAnswer(QPointer<QWidget> window)
{
    // The window is held by a QPointer too: if it is destroyed during the fetch, it reads as null
    // and the box opens without a parent.
    const QPointer<UpdateController> self(this);
    QCoro::Task<UpdateCheckAnswer> checking = check();
    const UpdateCheckAnswer answer = co_await checking;
    if (!self)
        co_return;
    // Restored before the box opens, so the answer being on screen does not count as a running
    // check.
    setCanCheck(true);
    showAnswer(answer, window);
    Q_EMIT answered(answer);
}

QCoro::Task<UpdateCheckAnswer> UpdateController::check()
{
    const std::optional<QString> address = m_feedAddress();
    if (!address || address->isEmpty())
        co_return UpdateCheckAnswer{UpdateCheckAnswer::Kind::NoFeed, tr("No Update Feed"),
                                    tr("No update feed address is set, so Quarrylume cannot check for updates."),
                                    std::nullopt};

    const QUrl url(*address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !m_options.allowedSchemes.contains(url.scheme()))
        co_return failed(tr("The update feed address must be a secure (https) address."));

    const QPointer<UpdateController> self(this);
    // Fetched, read and compared on the network thread: a slow or odd feed
    // never holds the GUI thread.
    const auto checking = runOffThread(m_network, [encoded = url.toEncoded(), options = m_options] {
        // Works on copies of the URL and options, not on the controller. The joined string needs a
        // named local because the request holds bare pointers into it, for the first fetch and for
        // redirects.
        const std::string protocols = options.allowedSchemes.join(QLatin1Char(',')).toStdString();
        const HttpRequest request{.url = encoded,
                                  .timeout = options.timeout,
                                  .errorDomain = QString::fromLatin1(UpdateFeed::ERROR_DOMAIN),
                                  .protocols = protocols.c_str(),
                                  .redirectProtocols = protocols.c_str(),
                                  .maxBodyBytes = MAX_FEED_BYTES};
        return answerFor(httpGet(request), options.currentVersion);
    });
    const Outcome<UpdateCheckAnswer> outcome = co_await checking;
    // This empty reason is not displayed by checkAndAnswer(), whose own pointer is null by then as
    // well.
    if (!self)
        co_return failed(QString());
    if (!outcome.succeeded())
        co_return failed(fetchFailure(outcome.error()));
    co_return outcome.value();
}

void UpdateController::showAnswer(const UpdateCheckAnswer &answer, QWidget *window)
{
    auto *box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(tr("Check for Updates"));
    box->setTextFormat(Qt::PlainText);
    box->setIcon(answer.kind == UpdateCheckAnswer::Kind::Failed ? QMessageBox::Warning : QMessageBox::Information);
    box->setText(answer.title);
    box->setInformativeText(answer.text);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (answer.downloadUrl) {
        QPushButton *open = box->addButton(tr("Open Download Page"), QMessageBox::AcceptRole);
        const QUrl url = *answer.downloadUrl;
        QObject::connect(open, &QPushButton::clicked, box, [url] { QDesktopServices::openUrl(url); });
        box->addButton(QMessageBox::Close);
    } else {
        box->addButton(QMessageBox::Ok);
    }
    if (window)
        box->setWindowModality(Qt::WindowModal);
    box->open();
}

} // namespace quarrylume
