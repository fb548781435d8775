#include "shared/design/SectionLabel.h"

#include "shared/design/FittedText.h"
#include "shared/design/ViewEnvironment.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <cmath>

namespace vesk {

namespace {

const TextStyle headerStyle{14, QFont::DemiBold};

class HeaderAccessible : public QAccessibleWidget {
public:
    explicit HeaderAccessible(SectionLabel* label) : QAccessibleWidget(label, QAccessible::Heading) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const SectionLabel*>(widget())->title();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* headerFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("vesk::SectionLabel") && object && object->isWidgetType())
        return new HeaderAccessible(static_cast<SectionLabel*>(object));
    return nullptr;
}

} // namespace

SectionLabel::SectionLabel(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    static const bool installed = [] {
        QAccessible::installFactory(headerFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize SectionLabel::sizeHint() const
{
    const FittedText text(m_title, headerStyle);
    return QSize(int(std::ceil(text.width())), int(std::ceil(text.height())));
}

void SectionLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const FittedText text(m_title, headerStyle);
    text.drawAtBaseline(painter, 0, text.ascent(), width(), Finish::text(ViewEnvironment::of(this).scheme));
}

} // namespace vesk
