/*
 * Fetches a cover image over HTTPS from a fixed set of hosts and hands its bytes to the executor
 * to be made into a thumbnail. The address is checked before the request, at each redirect and
 * again on the answer, while size and time are limited throughout. The reply's signal handlers
 * share one Download record, and the finished handler alone reports the outcome of a request that
 * was sent. An empty result means the address or answer was turned down; a result with error text
 * means the transfer failed.
 */
#include "app/music/SpotifyArtwork.h"

#include "app/music/MusicLink.h"
#include "shared/MusicSource.h"
#include "platform/executor/Executor.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace vesk::SpotifyArtwork {

namespace {

constexpr qint64 maxBodyBytes = 4'194'304;
constexpr int transferTimeoutMs = 5'000;
constexpr int resourceTimeoutMs = 10'000;

// Takes no cookies, so none is ever sent.
class NoCookies final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
};

void makePrivate(QNetworkAccessManager& network)
{
    // These settings stay on the caller's manager after the load, so its other requests lose cache
    // and cookies as well. A jar installed by an earlier load is kept.
    network.setCache(nullptr);
    if (!dynamic_cast<NoCookies*>(network.cookieJar()))
        network.setCookieJar(new NoCookies(&network));
}

struct Download {
    QByteArray body;
    // Set when the answer is turned down, so the abort that follows is not reported as a network
    // error.
    bool refused = false;
    bool ended = false;
};

} // namespace

bool accepts(const QUrl& url)
{
    if (url.scheme() != QLatin1String("https") || !url.userName().isEmpty() || !url.password().isEmpty())
        return false;
    // Port -1 means that the address names none.
    if (url.port() != -1 && url.port() != 443)
        return false;
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    for (const QString& suffix : Music::spotifyImageHosts)
        if (host == suffix || host.endsWith(QLatin1Char('.') + suffix))
            return true;
    return false;
}

void load(const QUrl& url, QNetworkAccessManager& network, platform::executor::Executor& executor,
    std::function<void(Result)> done)
{
    if (!accepts(url)) {
        // Here `done` runs before load() returns; for a request that is sent it runs later.
        done({});
        return;
    }
    makePrivate(network);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // Each redirect waits for redirectAllowed, which gives the handler below its chance to check
    // the next address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);

    QNetworkReply* reply = network.get(request);
    auto state = std::make_shared<Download>();
    // The transfer timeout only catches a stalled connection; this one also ends a slow download
    // that keeps trickling. As the reply's child, the timer goes with it.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    deadline->start(resourceTimeoutMs);
    QObject::connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);

    // Ends the download without a result. Aborting from inside the reply's own signal upsets it,
    // so the abort waits for the event loop, queued on the reply itself where its network events
    // are rather than through the Executor.
    const auto refuse = [reply, state] {
        // The abort is only queued, so more signals can arrive first; the flag makes later
        // refusals do nothing.
        if (state->refused)
            return;
        state->refused = true;
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, refuse](const QUrl& next) {
        if (accepts(next))
            emit reply->redirectAllowed();
        else
            refuse();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuse] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A redirect is judged on its own; one that is not followed ends as a non-200 answer.
        if (!status.isValid() || (status.toInt() >= 300 && status.toInt() < 400))
            return;
        // The length is optional and only spares a download known to be too large; the count in
        // readyRead holds the limit without it.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (status.toInt() != 200 || !accepts(reply->url()) || (length.isValid() && length.toLongLong() > maxBodyBytes))
            refuse();
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, state, refuse] {
        if (state->refused)
            return;
        // Reads at most one byte past the limit, enough to tell an oversized body without storing
        // the rest.
        const QByteArray chunk = reply->read(maxBodyBytes + 1 - state->body.size());
        state->body += chunk;
        if (state->body.size() > maxBodyBytes)
            refuse();
    });
    // The executor is held by reference, so it must outlive the reply.
    QObject::connect(
        reply, &QNetworkReply::finished, reply, [reply, state, &executor, done = std::move(done)]() mutable {
            reply->deleteLater();
            if (state->ended)
                return;
            state->ended = true;
            // Comes before the error checks, because a refused reply also ends with the error of
            // its own abort.
            if (state->refused) {
                done({});
                return;
            }
            // No status means no answer came, as when the host is unreachable or the deadline
            // passes before the headers, so the error text is passed on. With a status, a wrong
            // one gives an empty result first, and only a 200 cut short reports its error.
            if (reply->error() != QNetworkReply::NoError
                && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 0) {
                done({std::nullopt, reply->errorString()});
                return;
            }
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status != 200 || !accepts(reply->url())) {
                done({});
                return;
            }
            if (reply->error() != QNetworkReply::NoError) {
                done({std::nullopt, reply->errorString()});
                return;
            }
            // Bytes may still be waiting after the last readyRead, so the limit is checked once
            // more.
            state->body += reply->readAll();
            if (state->body.size() > maxBodyBytes) {
                done({});
                return;
            }
            executor.run([body = std::move(state->body)](std::stop_token) { return MusicLink::thumbnail(body); },
                [done = std::move(done)](std::optional<QByteArray> cover) {
                    done({std::move(cover), std::nullopt});
                });
        });
}

} // namespace vesk::SpotifyArtwork
