/*
 * Empties a box layout, freeing its items at once but their widgets through Qt's deferred
 * deletion.
 */
#include "app/desktop-music/views/RowViews.h"

#include <QBoxLayout>
#include <QWidget>

namespace vesk {

void clearRow(QBoxLayout& row)
{
    while (QLayoutItem* item = row.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace vesk
