// What the capture tells the user on standard error: one line for each
// change of what it records from or of why it records nothing, and nothing
// more while retries meet the same trouble again.
#include "sound/pulse/CaptureReport.h"

#include <QStringList>
#include <QTest>

#include <functional>

namespace {

using TEvents = std::function<void(TCaptureReport&)>;

// The expected lines below spell these strings out again, so a changed name or address must be
// changed there too. At namespace scope they can be used by the row lambdas without a capture.
const std::string Address = "unix:/run/user/1000/pulse/native";
const std::string BuiltIn = "Built-in Audio Analog Stereo";
const std::string Headset = "USB Headset Mono";

} // namespace

// Lets a call script be a column of test data. The macro specialises a Qt template, so it stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(TEvents)

class CaptureReportTest : public QObject
{
    Q_OBJECT

private slots:
    void saysEachChangeOnce_data();
    void saysEachChangeOnce();
};

// Each row pairs a script of calls with the complete list of lines it must produce, in order. A
// call that is to stay silent shows up as a line missing from that list.
void CaptureReportTest::saysEachChangeOnce_data()
{
    QTest::addColumn<TEvents>("events");
    QTest::addColumn<QStringList>("lines");
    const QString noServer = QStringLiteral("Vorlena: no sound server at unix:/run/user/1000/pulse/native; "
                                            "still looking for one");
    const QString lost = QStringLiteral("Vorlena: lost the sound server at unix:/run/user/1000/pulse/native; "
                                        "still looking for one");
    const QString builtIn = QStringLiteral("Vorlena: recording from \"Built-in Audio Analog Stereo\"");
    const QString headset = QStringLiteral("Vorlena: recording from \"USB Headset Mono\"");

    // Twenty calls with the same address give one line.
    QTest::newRow("no server, every retry failing") << TEvents([](TCaptureReport& report) {
        for (int attempt = 0; attempt < 20; ++attempt)
            report.NoServer(Address);
    }) << QStringList{noServer};
    QTest::newRow("no server, then one") << TEvents([](TCaptureReport& report) {
        report.NoServer(Address);
        report.NoServer(Address);
        // Expected to be silent: the second line of this row comes from the Recording call after
        // it.
        report.DefaultInput(BuiltIn);
        report.Recording(BuiltIn);
    }) << QStringList{noServer, builtIn};
    // With an empty address the text leaves out the "at ..." part rather than naming nothing.
    QTest::newRow("address unknown") << TEvents([](TCaptureReport& report) { report.NoServer(std::string()); })
                                     << QStringList{QStringLiteral("Vorlena: no sound server; still looking for one")};
    // The attempts after the loss find nothing: the same state.
    QTest::newRow("server gone and back") << TEvents([](TCaptureReport& report) {
        // Eight calls, three lines: the first Recording, the loss, and the second Recording. The
        // last repeats the first line word for word, because the loss in between made it news
        // again.
        report.Recording(BuiltIn);
        report.ServerGone(Address);
        for (int attempt = 0; attempt < 5; ++attempt)
            report.NoServer(Address);
        report.Recording(BuiltIn);
    }) << QStringList{builtIn, lost, builtIn};
    QTest::newRow("a stalled server, then refusals of two kinds")
        << TEvents([](TCaptureReport& report) {
               // Five calls, three lines: the two NoAnswer calls merge and so do the two "Access
               // denied" refusals. "Protocol error" differs just in its reason, and that is enough
               // for a line of its own.
               report.NoAnswer(Address);
               report.NoAnswer(Address);
               report.Refused(Address, "Access denied");
               report.Refused(Address, "Access denied");
               report.Refused(Address, "Protocol error");
           })
        << QStringList{QStringLiteral("Vorlena: the sound server at unix:/run/user/1000/pulse/native does not answer; "
                                      "still trying"),
                       QStringLiteral("Vorlena: cannot connect to the sound server at "
                                      "unix:/run/user/1000/pulse/native (Access denied); still trying"),
                       QStringLiteral("Vorlena: cannot connect to the sound server at "
                                      "unix:/run/user/1000/pulse/native (Protocol error); still trying")};
    // With no input at all every new stream is ended at once.
    QTest::newRow("stream ended again and again, then an input")
        << TEvents([](TCaptureReport& report) {
               // Five ends with one reason give one line, although no recording was reported
               // before them.
               for (int attempt = 0; attempt < 5; ++attempt)
                   report.StreamEnded("No such entity");
               report.Recording(Headset);
           })
        << QStringList{QStringLiteral("Vorlena: the sound server ended the recording (No such entity); "
                                      "recording begins again"),
                       headset};
    QTest::newRow("stream ended, the same source again")
        << TEvents([](TCaptureReport& report) {
               // The third call repeats the first one's line because the end of the stream came
               // between them. The fourth follows with no change since and is silent.
               report.Recording(BuiltIn);
               report.StreamEnded("Entity killed");
               report.Recording(BuiltIn);
               report.Recording(BuiltIn);
           })
        << QStringList{builtIn,
                       QStringLiteral("Vorlena: the sound server ended the recording (Entity killed); "
                                      "recording begins again"),
                       builtIn};
    // The first default after a connection is only noted; a change is said
    // once, however often the server is asked.
    QTest::newRow("default input changed") << TEvents([](TCaptureReport& report) {
        // Lines come from the second, fourth and fifth calls. The third names the default already
        // noted, and the last two repeat what has just been said.
        report.DefaultInput(BuiltIn);
        report.Recording(BuiltIn);
        report.DefaultInput(BuiltIn);
        report.DefaultInput(Headset);
        report.Recording(Headset);
        report.DefaultInput(Headset);
        report.Recording(Headset);
    }) << QStringList{builtIn, QStringLiteral("Vorlena: the default input changed to \"USB Headset Mono\""), headset};
    // The server named no default at first (pipewire-pulse while it
    // settles): the one the user picks later is still a change.
    QTest::newRow("default input unknown at first, then changed")
        << TEvents([](TCaptureReport& report) {
               // Recording comes before any default is known here, so the first DefaultInput is
               // measured against the recorded source. BuiltIn differs from Headset and is
               // reported as a change.
               report.Recording(Headset);
               report.DefaultInput(BuiltIn);
               report.Recording(BuiltIn);
           })
        << QStringList{headset,
                       QStringLiteral("Vorlena: the default input changed to \"Built-in Audio Analog Stereo\""),
                       builtIn};
    QTest::newRow("default input unknown at first, then found the same")
        << TEvents([](TCaptureReport& report) {
               // The counterpart of the row above: the first default named equals the recorded
               // source and is silent, and the second one differs and is reported.
               report.Recording(Headset);
               report.DefaultInput(Headset);
               report.DefaultInput(BuiltIn);
               report.Recording(BuiltIn);
           })
        << QStringList{headset,
                       QStringLiteral("Vorlena: the default input changed to \"Built-in Audio Analog Stereo\""),
                       builtIn};
    // A lost server also ends the comparison of defaults. Headset after ServerGone counts as the
    // first default of a new connection, so no "changed" line stands between the loss and the new
    // recording.
    QTest::newRow("another default found after a reconnection") << TEvents([](TCaptureReport& report) {
        report.DefaultInput(BuiltIn);
        report.Recording(BuiltIn);
        report.ServerGone(Address);
        report.DefaultInput(Headset);
        report.Recording(Headset);
    }) << QStringList{builtIn, lost, headset};
}

// Runs one row on a fresh report, so no state passes from row to row. The whole list is compared,
// which makes an extra, missing or misplaced line fail.
void CaptureReportTest::saysEachChangeOnce()
{
    QFETCH(TEvents, events);
    QFETCH(QStringList, lines);
    QStringList said;
    // The callback keeps a reference to the list, which is therefore declared first and outlives
    // the report.
    TCaptureReport report([&said](const std::string& line) { said.append(QString::fromStdString(line)); });
    events(report);
    QCOMPARE(said, lines);
}

// Creates an application object without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(CaptureReportTest)
#include "tst_capturereport.moc"
