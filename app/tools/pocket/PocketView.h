#pragma once

#include "app/tools/pocket/PocketEntry.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <map>
#include <vector>

class QGridLayout;
class QLineEdit;

namespace vesk {

class AirDropSender;
class ControlButton;
class DeskPocket;
class FittedLabel;

// The Pocket shelf in the notch panel: the fill count, the items as cards in two columns (or an
// invitation to drop some), the buttons that add files and links and send everything, the store's
// last message and the small pop-up for typing a link. Cards drag their item out to other
// applications. Main thread only.
class PocketView final : public QWidget {
    Q_OBJECT

public:
    // `sender` sends the items over Bluetooth; without one no sending can start.
    explicit PocketView(DeskPocket& pocket, AirDropSender* sender = nullptr, QWidget* parent = nullptr);
    ~PocketView() override;

    // A drag the shelf can take hovers over it.
    bool targeted() const { return m_targeted; }
    // The link pop-up shows.
    bool addingLink() const { return m_addingLink; }
    QString link() const;
    QFrame* linkPopover() const { return m_popover; }
    void setAddingLink(bool adding);
    // The header's count of items.
    QString count() const;

private:
    class Card;

    void setTargeted(bool targeted);
    void updateEntries();
    void updateMessage();
    void addLink();
    // Sends the entries that resolve; a refusal sets the store's message.
    void send(const std::vector<PocketEntry>& entries);

    QPointer<DeskPocket> m_pocket;
    QPointer<AirDropSender> m_sender;
    bool m_targeted = false;
    bool m_addingLink = false;
    QWidget* m_dropArea = nullptr;
    QWidget* m_empty = nullptr;
    QGridLayout* m_grid = nullptr;
    std::map<QUuid, Card*> m_cards;
    FittedLabel* m_count = nullptr;
    ControlButton* m_send = nullptr;
    FittedLabel* m_message = nullptr;
    QPointer<QFrame> m_popover; // a child; the pointer clears itself when it goes
    QLineEdit* m_field = nullptr;
    QWidget* m_confirm = nullptr;
};

} // namespace vesk
