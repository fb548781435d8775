#include "app/focus/FocusExperienceView.h"

#include <algorithm>
#include <cmath>

namespace vesk {

FocusExperienceView::FocusExperienceView(VeskModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("focus-experience"));
}

QString FocusExperienceView::time(double seconds)
{
    // Past any time a record can hold, so the whole seconds always fit.
    const double up = std::isfinite(seconds) && seconds > 0 ? std::ceil(std::min(seconds, 1e12)) : 0;
    const auto whole = static_cast<long long>(up);
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

} // namespace vesk
