/*
 * Recolours a combo box's palette from the scheme around it, once when it is dressed and again
 * from an event filter at each show or paint. The filter only refreshes the palette and leaves the
 * event to the box.
 */
#include "shared/design/FinishPicker.h"

#include "shared/design/FinishPalette.h"
#include "shared/design/ViewEnvironment.h"

#include <QComboBox>
#include <QEvent>

namespace vesk {

namespace {

void apply(QComboBox& picker)
{
    const ColorScheme scheme = ViewEnvironment::of(&picker).scheme;
    QPalette palette = picker.palette();
    for (const auto role : {QPalette::Button, QPalette::Window, QPalette::Base, QPalette::AlternateBase})
        palette.setColor(role, Finish::hover(scheme));
    for (const auto role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text, QPalette::HighlightedText})
        palette.setColor(role, Finish::text(scheme));
    palette.setColor(QPalette::Highlight, Finish::line(scheme));
    palette.setColor(QPalette::Light, Finish::line(scheme));
    palette.setColor(QPalette::Mid, Finish::line(scheme));
    palette.setColor(QPalette::Dark, Finish::line(scheme));
    palette.setColor(QPalette::Shadow, Finish::base(scheme));
    // This runs from paint events, and a new palette causes another paint. That next paint finds
    // the palettes equal and stops here, so the box does not keep repainting itself.
    if (palette != picker.palette())
        picker.setPalette(palette);
}

class Dresser final : public QObject {
public:
    explicit Dresser(QComboBox& picker) : QObject(&picker), m_picker(picker) { picker.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_picker && (event->type() == QEvent::Show || event->type() == QEvent::Paint))
            apply(m_picker);
        return false;
    }

private:
    QComboBox& m_picker;
};

} // namespace

void dressFinishPicker(QComboBox& picker)
{
    static const char* const dressed = "vesk-finish-picker";
    // The mark is kept on the box as a dynamic property, so a repeated call installs no second
    // filter.
    if (picker.property(dressed).toBool())
        return;
    picker.setProperty(dressed, true);
    // The picker becomes the parent and deletes the filter with itself.
    new Dresser(picker);
    apply(picker);
}

} // namespace vesk
