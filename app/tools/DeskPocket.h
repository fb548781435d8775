#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class QMimeData;

namespace vesk {

// The Pocket shelf's items. Nothing stores them yet: items added are kept for this run only, in the
// order they came. Main thread only.
class DeskPocket final : public QObject {
    Q_OBJECT

public:
    explicit DeskPocket(QObject* parent = nullptr) : QObject(parent) {}

    // Told when a Pocket item starts or stops being dragged out.
    std::function<void(bool)> draggingChanged;
    // Told when the file picker closed, whatever the user chose.
    std::function<void()> pickerFinished;

    void add(const QUrl& url)
    {
        m_items.push_back(url);
        emit itemsChanged();
    }
    const std::vector<QUrl>& items() const { return m_items; }
    void remove(const QUrl& url);

    // The outcome of the last operation that reports one; absent at start, replaced, never cleared.
    const std::optional<QString>& message() const { return m_message; }
    void setMessage(const QString& message);

    // Opens the item with its default application or browser; `reveal` shows a file in its folder.
    void open(const QUrl& url, bool reveal = false);
    // Shows the file picker (without blocking) and keeps what the user chooses.
    void chooseFiles();
    // Takes a drop on the shelf; false when it carries nothing Pocket can keep.
    bool receive(const QMimeData& data);

signals:
    void itemsChanged();
    void messageChanged();

private:
    std::vector<QUrl> m_items;
    std::optional<QString> m_message;
};

} // namespace vesk
