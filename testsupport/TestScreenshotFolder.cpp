/*
 * Turns off the temporary folder's automatic removal and logs its path once.
 */
#include "testsupport/TestScreenshotFolder.h"

#include <QtGlobal>

void TestScreenshotFolder::Keep()
{
    if (!FDir.autoRemove())
        return;
    FDir.setAutoRemove(false);
    qInfo("screenshots kept in %s", qPrintable(FDir.path()));
}
