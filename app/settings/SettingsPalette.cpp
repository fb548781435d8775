/*
 * Keeps the palettes of settings views, and the environments of sheets, in step with the window
 * they belong to. A PaletteFollower watches one view, finds its ViewEnvironment and rewrites the
 * palette from the scheme whenever either changes. followOwnerEnvironment works a level above: it
 * gives a sheet its own environment and copies the owner's finish and scheme into it, which
 * followers inside the sheet can then pick up.
 */
#include "app/settings/SettingsPalette.h"

#include "shared/design/FinishPalette.h"
#include "shared/design/ViewEnvironment.h"

#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace vesk {

namespace {

void applyPalette(QWidget& view)
{
    const Environment environment = ViewEnvironment::of(&view);
    const ColorScheme scheme = environment.scheme;
    QPalette palette = view.palette();
    // Both groups get the same colours, so the view looks no different when its window loses
    // focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, Finish::base(scheme));
        palette.setColor(group, QPalette::WindowText, Finish::text(scheme));
        palette.setColor(group, QPalette::Base, Finish::surface(scheme));
        palette.setColor(group, QPalette::AlternateBase, Finish::hover(scheme));
        palette.setColor(group, QPalette::Text, Finish::text(scheme));
        palette.setColor(group, QPalette::Button, Finish::hover(scheme));
        palette.setColor(group, QPalette::ButtonText, Finish::text(scheme));
        palette.setColor(group, QPalette::PlaceholderText, Finish::secondary(scheme));
        palette.setColor(group, QPalette::Mid, Finish::line(scheme));
        // The settings window's tint is the text grey, whatever the finish.
        palette.setColor(group, QPalette::Highlight, Finish::text(scheme));
        palette.setColor(group, QPalette::HighlightedText, Finish::base(scheme));
    }
    palette.setColor(QPalette::Disabled, QPalette::Text, Finish::secondary(scheme));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Finish::secondary(scheme));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Finish::secondary(scheme));
    view.setPalette(palette);
}

// Finds the view's window environment each time the view is shown, since a view made before its
// window is placed into it later.
class PaletteFollower final : public QObject {
public:
    explicit PaletteFollower(QWidget& view) : QObject(&view), m_view(view)
    {
        view.installEventFilter(this);
        // The view may already be in its window, so its palette is set without waiting for an
        // event.
        follow();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_view && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
            follow();
        // The event is only watched; the view still has to handle it.
        return false;
    }

private:
    void follow()
    {
        ViewEnvironment* environment = ViewEnvironment::find(&m_view);
        if (environment != m_environment) {
            // Without this, a view moved to another window would still be recoloured by changes in
            // the one it left.
            if (m_environment)
                m_environment->disconnect(this);
            m_environment = environment;
            if (environment)
                connect(environment, &ViewEnvironment::changed, this, [this] { applyPalette(m_view); });
        }
        // Runs even when the environment is the same one, so each show and each new parent brings
        // the palette up to date.
        applyPalette(m_view);
    }

    QWidget& m_view;
    QPointer<ViewEnvironment> m_environment;
};

} // namespace

void followSettingsPalette(QWidget& view)
{
    // The view is the follower's parent and deletes it, so no one else needs to keep the pointer.
    new PaletteFollower(view);
}

void followOwnerEnvironment(QWidget& sheet, QWidget& owner)
{
    ViewEnvironment& mine = ViewEnvironment::install(sheet);
    auto copy = [&mine, owner = QPointer<QWidget>(&owner)] {
        if (!owner)
            return;
        const Environment theirs = ViewEnvironment::of(owner);
        mine.setFinish(theirs.finish);
        mine.setExplicitScheme(theirs.scheme);
    };
    copy();
    // The sheet's environment is the receiver, so the copying ends when it goes. An owner with no
    // environment at this point is copied once and not followed.
    if (ViewEnvironment* theirs = ViewEnvironment::find(&owner))
        QObject::connect(theirs, &ViewEnvironment::changed, &mine, copy);
}

} // namespace vesk
