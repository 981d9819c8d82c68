#pragma once

class QAction;

// Sets a menu item's check mark, drawn only while it is on: Qt's styles draw
// an empty box beside a checkable item that is off, so the item is checkable
// only while it carries the mark. A handler of such an item sets the mark
// from its setting, since an item that is on flips its own mark when chosen.
void SetCheckMark(QAction* item, bool on);
