#pragma once

#include <QString>
#include <QTemporaryDir>

// A test's own folder for the screenshots it takes for a person to look at
// (never fixed names in the shared /tmp, where another user's file can stand
// in the way). Removed with the test object, unless Keep() was called: the
// test's cleanup() keeps it when a check failed, and its path is printed
// once. Test thread only.
class TestScreenshotFolder
{
public:
    TestScreenshotFolder() = default;
    TestScreenshotFolder(const TestScreenshotFolder&) = delete;
    TestScreenshotFolder& operator=(const TestScreenshotFolder&) = delete;

    // Where to save the screenshot `name` ("live.png").
    QString FilePath(const QString& name) const { return FDir.filePath(name); }
    // Leaves the folder behind after the test and says where it is.
    void Keep();

private:
    QTemporaryDir FDir;
};
