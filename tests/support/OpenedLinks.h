#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace vesk::test {

// While alive, the links the program opens with the desktop's services for `schemes` are recorded
// here rather than opened.
class OpenedLinks final : public QObject {
    Q_OBJECT

public:
    explicit OpenedLinks(QStringList schemes) : m_schemes(std::move(schemes))
    {
        for (const QString& scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~OpenedLinks() override
    {
        for (const QString& scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QList<QUrl> links;

public slots:
    void open(const QUrl& url) { links << url; }

private:
    QStringList m_schemes;
};

} // namespace vesk::test
