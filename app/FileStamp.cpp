/*
 * Takes a snapshot of a file's existence, size and modification time, for comparison with a later
 * one.
 */
#include "app/FileStamp.h"

#include <QFileInfo>

TFileStamp TFileStamp::Of(const QString& path)
{
    const QFileInfo info(path);
    TFileStamp stamp;
    stamp.FExists = info.exists();
    // A missing file keeps the defaults, so two stamps of missing files compare equal.
    if (stamp.FExists) {
        stamp.FSize = info.size();
        stamp.FModified = info.lastModified();
    }
    return stamp;
}
