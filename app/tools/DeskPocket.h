#pragma once

#include <QObject>
#include <QUrl>

#include <functional>
#include <vector>

namespace vesk {

// The Pocket shelf's items. Nothing stores them yet: items added are kept for this run only, no
// picker exists and nothing is dragged out. Main thread only.
class DeskPocket final : public QObject {
    Q_OBJECT

public:
    explicit DeskPocket(QObject* parent = nullptr) : QObject(parent) {}

    // Told when a Pocket item starts or stops being dragged out; never called yet.
    std::function<void(bool)> draggingChanged;
    // Told when the file picker closed with a choice; never called yet.
    std::function<void()> pickerFinished;

    void add(const QUrl& url)
    {
        m_items.push_back(url);
        emit itemsChanged();
    }
    const std::vector<QUrl>& items() const { return m_items; }

signals:
    void itemsChanged();

private:
    std::vector<QUrl> m_items;
};

} // namespace vesk
