#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform::updates {

// Fetches the feed and downloads over HTTPS; plain HTTP only from a literal loopback address (the
// tests' local server). Redirects are held to the same rule. One transfer at a time; a new one or
// the fetcher's end cancels the one before without calling its callback.
class Fetcher final : public QObject {
    Q_OBJECT

public:
    explicit Fetcher(QNetworkAccessManager& network, QObject* parent = nullptr);
    ~Fetcher() override;

    static bool isAllowed(const QUrl& url);

    struct Result {
        QByteArray bytes; // the document; empty for a download
        QString error;    // the user's text; empty on success
    };
    using Done = std::function<void(Result)>;

    // A small document held in memory, refused past `limit` bytes.
    void fetch(const QUrl& url, qint64 limit, Done done);
    // Writes exactly `length` bytes to `path`; fewer or more is an error.
    void download(const QUrl& url, const QString& path, qint64 length, Done done);
    void cancel();

private:
    QNetworkReply* start(const QUrl& url, Done& done);
    void takeDownloaded(QNetworkReply* reply);
    void finish(Result result);

    QNetworkAccessManager& m_network;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_file;
    Done m_done;
    qint64 m_limit = 0;
    qint64 m_received = 0;
    QString m_refusal;
};

} // namespace platform::updates
