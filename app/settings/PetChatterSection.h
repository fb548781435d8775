#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace vesk {

class ControlButton;
class DeskCompanion;

// "Pet chatter": the speech-bubble switch, a message on demand, today's musical meal and how often
// the pet talks. It shows the pet's values and calls its operations; nothing is kept here. Main
// thread only.
class PetChatterSection final : public QWidget {
    Q_OBJECT

public:
    static inline const QString captionTail = QStringLiteral(
        ", and one musical meal each day. Focus time stays quiet. Play a track in your connected music player to "
        "feed your pet and see it dance.");

    explicit PetChatterSection(DeskCompanion& pet, QWidget* parent = nullptr);

    QCheckBox& bubblesToggle() const { return *m_bubbles; }
    ControlButton& previewButton() const { return *m_preview; }
    // The "Musical meal" row, shown while the pet has a status for today's meal.
    QWidget& mealRow() const { return *m_mealRow; }
    QLabel& mealValue() const { return *m_mealValue; }
    QLabel& caption() const { return *m_caption; }

private:
    void sync();

    QPointer<DeskCompanion> m_pet;
    QCheckBox* m_bubbles;
    ControlButton* m_preview;
    QWidget* m_mealRow;
    QLabel* m_mealValue;
    QLabel* m_caption;
};

} // namespace vesk
