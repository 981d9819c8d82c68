/*
 * Keeps the item checkable whenever setChecked runs: checkable goes on first, off last.
 */
#include "desktop/CheckMark.h"

#include <QAction>

void SetCheckMark(QAction* item, bool on)
{
    if (on) {
        item->setCheckable(true);
        item->setChecked(true);
    } else {
        item->setChecked(false);
        item->setCheckable(false);
    }
}
