/*
 * Changes how chosen widgets appear to assistive tools without subclassing the widgets. Each
 * public marking function sets a dynamic property on the view, and a factory installed in Qt reads
 * those properties when an accessible interface is requested and picks the matching class. A
 * button also needs something to run, which is kept in a child object of the view and looked up
 * when the press action arrives. Marks are only ever set here, not removed.
 */
#include "shared/design/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace vesk {

namespace {

constexpr const char* hiddenProperty = "veskAccessibilityHidden";
constexpr const char* headingProperty = "veskAccessibilityHeading";
constexpr const char* buttonProperty = "veskAccessibilityButton";
constexpr const char* groupProperty = "veskAccessibilityGroup";

// What a view presented as a button does when pressed.
class PressAction : public QObject {
public:
    // The view becomes the parent and so owns the action, which is deleted along with it.
    PressAction(std::function<void()> press, QObject* parent) : QObject(parent), m_press(std::move(press))
    {
        setObjectName(QLatin1String(name));
    }
    static constexpr const char* name = "vesk-accessible-press";
    // The action a view was given; none for another view.
    static PressAction* of(const QObject& view)
    {
        // The class has no Q_OBJECT macro, so Qt's own casts cannot tell it from a plain QObject.
        // The lookup therefore goes by object name among direct children, and dynamic_cast
        // confirms the type.
        return dynamic_cast<PressAction*>(view.findChild<QObject*>(QLatin1String(name), Qt::FindDirectChildrenOnly));
    }
    void press() const
    {
        if (m_press)
            m_press();
    }

private:
    std::function<void()> m_press;
};

class HiddenAccessible : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

class HeadingAccessible : public QAccessibleWidget {
public:
    explicit HeadingAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Heading) {}
};

class GroupAccessible : public QAccessibleWidget {
public:
    explicit GroupAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Grouping) {}
};

class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}
    // Has to agree with child(): a composed view's labels and icons would otherwise be announced
    // beside the button itself.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name != pressAction())
            return;
        if (const PressAction* action = PressAction::of(*widget()))
            action->press();
    }
};

// Tests the marks in a fixed order, so a view with several gets the first match: a view marked as
// hidden and as a heading stays hidden. Null for an unmarked object lets Qt go on to its other
// factories.
QAccessibleInterface* markedFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (object->property(hiddenProperty).toBool())
        return new HiddenAccessible(widget);
    if (object->property(headingProperty).toBool())
        return new HeadingAccessible(widget);
    if (object->property(buttonProperty).toBool())
        return new ButtonAccessible(widget);
    if (object->property(groupProperty).toBool())
        return new GroupAccessible(widget);
    return nullptr;
}

template <typename Marked>
void mark(QWidget& view, const char* property)
{
    // Each Marked type has its own copy of this static, so the same factory may be passed to Qt
    // once for each kind of mark.
    static const bool installed = [] {
        QAccessible::installFactory(markedFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // Must come before the query below, which may itself call the factory and would find no mark
    // yet.
    view.setProperty(property, true);
    // Qt may have made and kept the view's interface already (a view built inside a shown window
    // gets one at once); drop that one so the next query goes through the factory.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&view);
    if (made && !dynamic_cast<Marked*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void hideFromAccessibility(QWidget& view)
{
    mark<HiddenAccessible>(view, hiddenProperty);
}

void markAsHeading(QWidget& view)
{
    mark<HeadingAccessible>(view, headingProperty);
}

void markAsGroup(QWidget& view)
{
    mark<GroupAccessible>(view, groupProperty);
}

void presentAsButton(QWidget& view, std::function<void()> press)
{
    // Removes the action of an earlier call, so that the lookup by name cannot find an outdated
    // one.
    delete PressAction::of(view);
    new PressAction(std::move(press), &view);
    mark<ButtonAccessible>(view, buttonProperty);
}

bool hiddenFromAccessibility(const QWidget& view)
{
    return view.property(hiddenProperty).toBool();
}

} // namespace vesk
