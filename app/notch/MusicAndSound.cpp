/*
 * Builds one row of two columns with a thin painted line between them. The sound controls keep a
 * fixed width and the music tile, wrapped in a named column, takes the rest. The caller chooses
 * which column leads; the divider stays in the middle either way.
 */
#include "app/notch/MusicAndSound.h"

#include "app/notch/SoundControls.h"
#include "app/panel/MusicTile.h"
#include "app/shell/VeskModel.h"
#include "shared/design/Accessibility.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk {

namespace {

// The faint line between the two columns, brightest in its middle.
class Divider : public QWidget {
public:
    Divider()
    {
        setObjectName(QStringLiteral("music-sound-divider"));
        setFixedSize(1, 102);
        hideFromAccessibility(*this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Alpha runs from 0.06 at both ends to 0.19 halfway down, so a quarter of the way it is
        // 0.125.
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.06f));
        gradient.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.19f));
        gradient.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.06f));
        painter.fillRect(rect(), gradient);
    }
};

} // namespace

MusicAndSound::MusicAndSound(VeskModel& model, platform::clock::Clock& clock, MusicSurface surface, bool visible,
    bool soundFirst, const RecordHandle::Setup* record, std::function<void()> engage, QWidget* parent)
    : QWidget(parent)
{
    // The widgets below are made without a parent; adding them to a layout gives them one, which
    // then owns and deletes them.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 0, 5, 0);
    row->setSpacing(15);

    m_sound = new SoundControls(model, false, true);
    m_sound->setFixedWidth(int(soundWidth));
    m_musicColumn = new QWidget;
    m_musicColumn->setObjectName(
        surface == MusicSurface::notch ? QStringLiteral("quick-music") : QStringLiteral("desktop-horizontal-music"));
    auto* column = new QVBoxLayout(m_musicColumn);
    column->setContentsMargins(0, 0, 0, 0);
    m_music =
        new MusicTile(model.services(), clock, MusicTile::Form::graphite, surface, visible, record, std::move(engage));
    column->addWidget(m_music);

    QWidget* first = soundFirst ? static_cast<QWidget*>(m_sound) : m_musicColumn;
    QWidget* last = soundFirst ? m_musicColumn : static_cast<QWidget*>(m_sound);
    // Stretch follows the music column, not the position. At a width of 648, taking off margins of
    // 10, two gaps of 15, the divider's 1 and the sound's 229 leaves 378 for music.
    row->addWidget(first, first == m_musicColumn ? 1 : 0, Qt::AlignVCenter);
    row->addWidget(new Divider, 0, Qt::AlignVCenter);
    row->addWidget(last, last == m_musicColumn ? 1 : 0, Qt::AlignVCenter);
}

} // namespace vesk
