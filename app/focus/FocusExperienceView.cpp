#include "app/focus/FocusExperienceView.h"

#include <cmath>

namespace vesk {

FocusExperienceView::FocusExperienceView(VeskModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("focus-experience"));
}

QString FocusExperienceView::time(double seconds)
{
    const double up = std::isfinite(seconds) && seconds > 0 ? std::ceil(seconds) : 0;
    const auto whole = static_cast<long long>(up);
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

} // namespace vesk
