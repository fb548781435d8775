#include "app/tools/launcher/LauncherResult.h"

namespace vesk {

namespace {

bool equivalent(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

bool LauncherResult::operator==(const LauncherResult& other) const
{
    return kind == other.kind && equivalent(id, other.id) && equivalent(title, other.title)
        && equivalent(detail, other.detail);
}

} // namespace vesk
