/*
 * Runs one network transfer at a time, into memory or into a file, and reports its outcome through
 * a callback. fetch() and download() both go through start(), which cancels the previous transfer,
 * checks the address and sends the request; their finished handlers build a Result and hand it to
 * finish(). A reason to stop early is stored in m_refusal before the reply is aborted, because
 * abort() makes the reply finish and the handler then prefers that text to the network's own
 * error.
 */
#include "platform/updates/Fetcher.h"

#include "platform/updates/UpdatesLog.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace platform::updates {

namespace {

const QString insecure = QStringLiteral("Updates are only fetched over HTTPS.");
const QString incomplete = QStringLiteral("The update download is incomplete. Nothing was changed.");
constexpr int transferTimeout = 60'000;

} // namespace

Fetcher::Fetcher(QNetworkAccessManager& network, QObject* parent) : QObject(parent), m_network(network) {}

Fetcher::~Fetcher()
{
    cancel();
}

bool Fetcher::isAllowed(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    // Only a literal address: a name such as "localhost" resolves through files others can change.
    return scheme == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

void Fetcher::cancel()
{
    // The callback is dropped and the signals are cut before abort(), which emits finished();
    // otherwise the cancelled transfer would still report.
    m_done = nullptr;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_reply = nullptr;
    // Closes the file; what was already written stays on disk.
    m_file.reset();
}

// For a refused address `done` runs before this returns, and the null result tells the caller to
// do nothing more.
QNetworkReply* Fetcher::start(const QUrl& url, Done& done)
{
    cancel();
    if (!isAllowed(url)) {
        qCWarning(lcUpdates) << "refused an address that is neither HTTPS nor loopback:"
                             << url.toString(QUrl::RemoveUserInfo);
        done(Result{{}, insecure});
        return nullptr;
    }
    m_done = std::move(done);
    m_received = 0;
    m_refusal.clear();
    QNetworkRequest request(url);
    // Under this policy a redirect waits for redirectAllowed(), so each hop passes isAllowed()
    // before it is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // Milliseconds without any data moving, not a cap on the whole transfer: a slow but steady
    // download may take longer.
    request.setTransferTimeout(transferTimeout);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = m_network.get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& to) {
        if (isAllowed(to)) {
            emit reply->redirectAllowed();
        } else {
            m_refusal = insecure;
            reply->abort();
        }
    });
    return reply;
}

void Fetcher::fetch(const QUrl& url, qint64 limit, Done done)
{
    QNetworkReply* reply = start(url, done);
    if (!reply)
        return;
    m_limit = limit;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        // The bytes stay in the reply until it finishes and m_received stays 0 here, so
        // bytesAvailable() is the total so far. With a limit of 100, 100 bytes pass and 101 are
        // refused.
        if (reply->bytesAvailable() + m_received > m_limit) {
            m_refusal = QStringLiteral("The update feed could not be read.");
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        Result result;
        if (!m_refusal.isEmpty())
            result.error = m_refusal;
        else if (reply->error() != QNetworkReply::NoError)
            result.error = QStringLiteral("The update feed could not be fetched: %1").arg(reply->errorString());
        else
            result.bytes = reply->readAll();
        finish(std::move(result));
    });
}

void Fetcher::download(const QUrl& url, const QString& path, qint64 length, Done done)
{
    // Opened before start(), so a path that cannot be written leaves a running transfer
    // undisturbed.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        done(Result{{}, QStringLiteral("The update could not be saved: %1").arg(file->errorString())});
        return;
    }
    QNetworkReply* reply = start(url, done);
    if (!reply)
        return;
    // Stored only after start(), whose cancel() resets m_file.
    m_file = std::move(file);
    m_limit = length;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { takeDownloaded(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Picks up bytes that arrived since the last readyRead, before the length is judged.
        takeDownloaded(reply);
        Result result;
        // The order decides the text: a refusal caused the abort, so it comes first, and a
        // connection lost at 40 of 100 bytes reads as incomplete rather than as a network error.
        if (!m_refusal.isEmpty())
            result.error = m_refusal;
        else if (m_received < m_limit)
            result.error = incomplete;
        else if (reply->error() != QNetworkReply::NoError)
            result.error = QStringLiteral("The update could not be downloaded: %1").arg(reply->errorString());
        else if (!m_file->flush())
            result.error = QStringLiteral("The update could not be saved: %1").arg(m_file->errorString());
        // Closed before the callback runs, so the receiver finds the file complete and free to
        // open.
        m_file.reset();
        finish(std::move(result));
    });
}

void Fetcher::takeDownloaded(QNetworkReply* reply)
{
    // After a refusal nothing more is written, not even by the last call from the finished
    // handler.
    if (!m_refusal.isEmpty() || !m_file)
        return;
    const QByteArray piece = reply->readAll();
    m_received += piece.size();
    if (m_received > m_limit) {
        m_refusal = QStringLiteral("The update download is larger than the feed says. Nothing was changed.");
        reply->abort();
    } else if (m_file->write(piece) != piece.size()) {
        m_refusal = QStringLiteral("The update could not be saved: %1").arg(m_file->errorString());
        reply->abort();
    }
}

void Fetcher::finish(Result result)
{
    // Deleted later because this runs inside one of the reply's own signals.
    if (m_reply)
        m_reply->deleteLater();
    m_reply = nullptr;
    // The members are cleared before the call, since the callback may start the next transfer and
    // set them anew.
    auto done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(std::move(result));
}

} // namespace platform::updates
