#pragma once

#include "app/mydesk/DeskSurface.h"

#include <QString>
#include <QWidget>

#include <map>

class QAbstractButton;
class QLabel;

namespace vesk {

class ControlButton;
class MyDeskView;

// The cards of the surfaces on the desk, in the order notch, music, bar, pet: each chooses its
// surface for editing or takes it off the desk; with none on, an invitation to the Library.
class DeskSurfaceCards final : public QWidget {
    Q_OBJECT

public:
    DeskSurfaceCards(MyDeskView& desk, QWidget* parent = nullptr);

    // A card's status line: the notch's and the bar's instrument counts, the player's layout and
    // the pet's name.
    QString status(DeskSurface surface) const;

    QWidget* card(DeskSurface surface) const { return m_cards.at(surface).card; }
    QWidget& invitation() const { return *m_invitation; }
    QLabel& note() const { return *m_note; }

private:
    struct Card {
        QWidget* card = nullptr;
        QLabel* status = nullptr;
    };
    void makeCard(DeskSurface surface);
    void follow();

    MyDeskView& m_desk;
    QWidget* m_invitation = nullptr;
    QLabel* m_inviteSymbol = nullptr;
    std::map<DeskSurface, Card> m_cards;
    QLabel* m_note = nullptr;
};

} // namespace vesk
