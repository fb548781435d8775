#pragma once

#include <QObject>
#include <QUrl>

#include <vector>

namespace vesk::test {

// Where the desktop would open links, once handed to QDesktopServices::setUrlHandler with "open".
class OpenedLinks : public QObject {
    Q_OBJECT

public:
    std::vector<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

} // namespace vesk::test
