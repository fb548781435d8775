#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

namespace vesk {

class DeskPocket;
class FittedLabel;

// The Pocket shelf in the notch panel: the fill count, the items as cards in two columns (or an
// invitation to drop some), the buttons that add files and links, the store's last message and the
// small pop-up for typing a link. Cards drag their item out to other applications. Main thread only.
class PocketView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int capacity = 20;

    explicit PocketView(DeskPocket& pocket, QWidget* parent = nullptr);
    ~PocketView() override;

    // A drag the shelf can take hovers over it.
    bool targeted() const { return m_targeted; }
    // The link pop-up shows.
    bool addingLink() const { return m_addingLink; }
    QString link() const;
    QFrame* linkPopover() const { return m_popover; }
    void setAddingLink(bool adding);

    // What a card shows for an item: a file's name or a link's host, at most 120 characters.
    static QString title(const QUrl& url);
    // The header's count of items.
    QString count() const;

private:
    void setTargeted(bool targeted);
    void rebuildItems();
    void rebuildMessage();
    void addLink();

    QPointer<DeskPocket> m_pocket;
    bool m_targeted = false;
    bool m_addingLink = false;
    QWidget* m_dropArea = nullptr;
    QVBoxLayout* m_items = nullptr;
    QHBoxLayout* m_header = nullptr;
    FittedLabel* m_count = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_message = nullptr;
    QPointer<QFrame> m_popover; // a child; the pointer clears itself when it goes
    QLineEdit* m_field = nullptr;
    QWidget* m_confirm = nullptr;
};

} // namespace vesk
