/*
 * Builds Qt box layouts with zero margins and a given spacing, through one template for both
 * directions; without a parent, the caller has to install or delete the result.
 */
#include "shared/design/BareLayouts.h"

#include <QBoxLayout>

namespace vesk {

namespace {

template <typename Layout>
Layout* bare(int spacing, QWidget* parent)
{
    auto* layout = new Layout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

QVBoxLayout* bareColumn(int spacing, QWidget* parent)
{
    return bare<QVBoxLayout>(spacing, parent);
}

QHBoxLayout* bareRow(int spacing, QWidget* parent)
{
    return bare<QHBoxLayout>(spacing, parent);
}

} // namespace vesk
