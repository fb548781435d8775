#include "shared/design/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace vesk {

namespace {

constexpr const char* hiddenProperty = "veskAccessibilityHidden";
constexpr const char* headingProperty = "veskAccessibilityHeading";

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

QAccessibleInterface* markedFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (object->property(hiddenProperty).toBool())
        return new HiddenAccessible(widget);
    if (object->property(headingProperty).toBool())
        return new HeadingAccessible(widget);
    return nullptr;
}

template <typename Marked>
void mark(QWidget& view, const char* property)
{
    static const bool installed = [] {
        QAccessible::installFactory(markedFactory);
        return true;
    }();
    Q_UNUSED(installed);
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

bool hiddenFromAccessibility(const QWidget& view)
{
    return view.property(hiddenProperty).toBool();
}

} // namespace vesk
