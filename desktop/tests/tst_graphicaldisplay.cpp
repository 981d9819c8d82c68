#include "desktop/GraphicalDisplay.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

// An X display given as a socket path, served by a local server standing in
// for the X server: what the display check does to its clients is seen from
// the server's side.
class TestGraphicalDisplay : public QObject
{
    Q_OBJECT

private slots:
    void connectionStaysOpenUntilClosed();
    void unreachableDisplayIsReported();
};

namespace {

// The arguments of `vorlena -platform xcb -display DISPLAY`.
class TArguments
{
public:
    explicit TArguments(const QString& display)
        : FDisplay(display.toLocal8Bit())
    {
        for (QByteArray* argument : {&FProgram, &FPlatformOption, &FPlatform, &FDisplayOption, &FDisplay})
            FPointers.push_back(argument->data());
    }
    int Count() const { return int(FPointers.size()); }
    char** Values() { return FPointers.data(); }

private:
    QByteArray FProgram = "vorlena";
    QByteArray FPlatformOption = "-platform";
    QByteArray FPlatform = "xcb";
    QByteArray FDisplayOption = "-display";
    QByteArray FDisplay;
    std::vector<char*> FPointers;
};

} // namespace

void TestGraphicalDisplay::connectionStaysOpenUntilClosed()
{
    // An X server resets when its last client leaves and refuses clients
    // meanwhile, so the check's connection must outlast the moment Qt
    // connects.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QLocalServer server;
    QVERIFY(server.listen(folder.filePath(QStringLiteral("X0"))));
    TArguments arguments(server.fullServerName());
    TGraphicalDisplay display(arguments.Count(), arguments.Values());
    QVERIFY(display.Reachable());
    QVERIFY(server.waitForNewConnection(5000));
    QLocalSocket* client = server.nextPendingConnection();
    QVERIFY(client != nullptr);
    QVERIFY(!client->waitForDisconnected(200));
    display.Close();
    QVERIFY(client->state() == QLocalSocket::UnconnectedState || client->waitForDisconnected(5000));
}

void TestGraphicalDisplay::unreachableDisplayIsReported()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    TArguments arguments(folder.filePath(QStringLiteral("X0")));
    TGraphicalDisplay display(arguments.Count(), arguments.Values());
    QVERIFY(!display.Reachable());
}

QTEST_GUILESS_MAIN(TestGraphicalDisplay)
#include "tst_graphicaldisplay.moc"
