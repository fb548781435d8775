/*
 * Empties a layout recursively, always taking index 0 until nothing is left; widgets are hidden at
 * once because their deletion waits for the event loop.
 */
#include "shared/design/ClearLayout.h"

#include <QLayout>
#include <QWidget>

namespace vesk {

void clearLayout(QLayout& layout)
{
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(*inner);
        }
        // A nested layout is its own item, so this frees it too.
        delete item;
    }
}

} // namespace vesk
