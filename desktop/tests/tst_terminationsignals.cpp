#include "desktop/TerminationSignals.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>

class TestTerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalBecomesReceivedOnTheEventLoop_data();
    void signalBecomesReceivedOnTheEventLoop();
};

void TestTerminationSignals::signalBecomesReceivedOnTheEventLoop_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestTerminationSignals::signalBecomesReceivedOnTheEventLoop()
{
    QFETCH(int, signalNumber);
    {
        TTerminationSignals watcher;
        QSignalSpy received(&watcher, &TTerminationSignals::Received);
        // Two signals before the loop runs make one or two reports, never none.
        QCOMPARE(raise(signalNumber), 0);
        QCOMPARE(raise(signalNumber), 0);
        QCOMPARE(received.count(), 0); // not inside the signal handler
        QVERIFY(received.wait(2000));
        QVERIFY(received.count() <= 2);
    }
    // Afterwards the signal has its default action again.
    struct sigaction action = {};
    QCOMPARE(sigaction(signalNumber, nullptr, &action), 0);
    QVERIFY(action.sa_handler == SIG_DFL);
}

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
