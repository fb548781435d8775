#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

namespace vesk::test {

// A small HTTP/1.1 server on 127.0.0.1 for the updater's tests: each path serves a body, a body cut
// off mid-way (the promised length is sent, the connection closes early) or a redirect.
class LocalHttpServer final : public QObject {
    Q_OBJECT

public:
    LocalHttpServer();

    QUrl url(const QString& path) const;
    void serve(const QString& path, const QByteArray& body);
    void serveCutOff(const QString& path, const QByteArray& body, qsizetype sent);
    void redirect(const QString& path, const QUrl& to);
    int hits(const QString& path) const { return m_hits.value(path); }

private:
    struct Route {
        QByteArray body;
        qsizetype sent = -1; // -1: all of it
        QUrl redirect;
    };
    void answer(class QTcpSocket* socket, const QByteArray& request);

    QTcpServer m_server;
    QMap<QString, Route> m_routes;
    QMap<QString, int> m_hits;
};

} // namespace vesk::test
