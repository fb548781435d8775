#include "widget/TallowmereWidget.h"

#include "platform/bundle/Bundle.h"

namespace vesk {

QJsonObject TallowmereWidget::bundleInfo() const
{
    return platform::bundle::Bundle::main().info();
}

} // namespace vesk
