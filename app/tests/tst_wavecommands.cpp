// "Open Wave...", "Play", "Stop" and the playback tick, with the real file
// dialog, the real waveform view and the real media player, playing into a
// private sound server as on a desktop.
#include "WindowFixture.h"

#include "WaveGraph/WaveGraph.h"
#include "app/OpenDialog.h"
#include "app/StatusBar.h"
#include "sound/MediaPlayer.h"
#include "testsupport/TestPulseAudio.h"
#include "testsupport/WavFixture.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// `seconds` of a 16-bit 1000 Hz sine, mono or in `channels` channels.
void WriteWave(const QString& path, double seconds, int channels = 1)
{
    constexpr int rate = 16000;
    const auto samples = qint32(seconds * rate) * channels;
    QByteArray data(samples * 2, '\0');
    for (qint32 n = 0; n < samples; ++n)
        qToLittleEndian(quint16(qint16(8000 * std::sin(2 * M_PI * 1000 * (n / channels) / rate))), data.data() + 2 * n);
    QVERIFY(TWavFixture().channels(quint16(channels)).rate(rate).data(data).WriteTo(path));
}

// Answers the next file dialog like a user: types `path` and confirms it, or
// cancels it when `path` is empty. The dialog's settings are kept for checks.
class TDialogAnswer : public QObject
{
public:
    explicit TDialogAnswer(QString path)
        : FPath(std::move(path))
    {
        connect(&FPoll, &QTimer::timeout, this, &TDialogAnswer::poll);
        FPoll.start(10);
    }
    bool Answered = false;
    QStringList NameFilters;
    QString Directory;

private:
    // Repeats the answer on every tick while the dialog stays open: the
    // dialog lists its folder on a thread of its own, and an answer given
    // while that is under way can be lost.
    void poll()
    {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (!Answered) { // the settings as the dialog first showed them
            NameFilters = dialog->nameFilters();
            Directory = dialog->directory().absolutePath();
        }
        Answered = true;
        if (FPath.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed as a full path, the name does not depend on the folder shown.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(FPath);
        else
            dialog->selectFile(FPath);
        QMetaObject::invokeMethod(dialog, "accept");
    }

    QString FPath;
    QTimer FPoll;
};

const QList<bool> Enabled{true, true, true, true};
const QList<bool> Disabled{false, false, false, false};

class TWaveFixture : public TWindowFixture
{
public:
    TWaveFixture()
    {
        Main->Timer2->stop(); // the status text stays as the commands leave it
        Main->show();
    }
    TForm1& Form() { return *Main; }
    // "Open Wave..." from the menu, answering the dialog with `path`.
    bool Open(const QString& path)
    {
        TDialogAnswer answer(path);
        Main->OpenWave1->trigger();
        return answer.Answered;
    }
    QString Status() { return Main->StatusBar1->PanelText(); }
    QStringList BoxTexts()
    {
        QStringList texts;
        for (const TShownBox& box : Boxes)
            texts << box.Text;
        return texts;
    }
    // Enabled states of the "Play" and "Stop" buttons and menu items.
    QList<bool> PlayStop()
    {
        return {Main->BitBtn3->isEnabled(), Main->BitBtn2->isEnabled(), Main->Play1->isEnabled(),
                Main->Stop1->isEnabled()};
    }
};

} // namespace

class TestWaveCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openShowsTheWaveAndItsName();
    void fileNameThatLooksLikeMarkupIsShownAsItIs();
    void cancelChangesNothing();
    void openOfAMissingFileEndsAtTheReader();
    void openOfAPipeOrDeviceIsRefusedWithoutWaiting_data();
    void openOfAPipeOrDeviceIsRefusedWithoutWaiting();
    void stopBeforePlayRaisesNoDeviceOpen();
    void playScrollsTheWaveUntilTheEnd();
    void stopKeepsTheLastOffset();
    void playTwiceRestartsFromTheBeginning();
    void openWhilePlayingClosesThePlayerAndTheTickReportsIt();
    void playOfAFileThePlayerCannotOpen();
    void stereoFileIsRefusedButTheCommandGoesOn();
    void playReadsAFileReplacedSinceItWasOpened_data();
    void playReadsAFileReplacedSinceItWasOpened();
    void playOfAnUnchangedFileDoesNotReadItAgain();

private:
    TestPulseAudio FSound{TestSoundServer::Configuration::Loopback};
    QTemporaryDir FFolder;
    QString FShort; // 0.6 s
    QString FLong;  // 10 s
};

void TestWaveCommands::initTestCase()
{
    // The player connects at its first Play: this process becomes a client
    // of the private server before that.
    QVERIFY2(FSound.Start(), qPrintable(FSound.ErrorString()));
    QProcessEnvironment client;
    FSound.AddTo(client);
    for (const QString& key : client.keys())
        qputenv(key.toLocal8Bit().constData(), client.value(key).toLocal8Bit());
    QVERIFY(FFolder.isValid());
    FShort = FFolder.filePath(QStringLiteral("short.wav"));
    FLong = FFolder.filePath(QStringLiteral("long.wav"));
    WriteWave(FShort, 0.6);
    WriteWave(FLong, 10);
}

void TestWaveCommands::openShowsTheWaveAndItsName()
{
    TWaveFixture fixture;
    TForm1& form = fixture.Form();
    form.StatusBar1->SetPanelText(QStringLiteral("Auto Detect of Noise Level = 5"));
    TDialogAnswer answer(FLong);
    form.OpenWave1->trigger();
    QVERIFY(answer.Answered);
    QCOMPARE(answer.NameFilters, QStringList({"WAVE Files [*.wav] (*.wav)"}));
    QCOMPARE(QDir(answer.Directory).canonicalPath(), QDir(form.OpenDialog1->InitialDir).canonicalPath());

    QCOMPARE(form.OpenDialog1->FileName, FLong);
    QCOMPARE(form.WaveGraph1->SampleCount, 160000);
    QCOMPARE(form.WaveGraph1->Picture().size(), form.WaveGraph1->size());
    QCOMPARE(fixture.Status(), QStringLiteral("long.wav"));
    QCOMPARE(fixture.PlayStop(), Enabled);
    QVERIFY(!form.Timer1->isActive());
    QVERIFY(fixture.Boxes.isEmpty());
}

void TestWaveCommands::fileNameThatLooksLikeMarkupIsShownAsItIs()
{
    TWaveFixture fixture;
    const QString name = QStringLiteral("<b>bold.wav");
    const QString path = FFolder.filePath(name);
    WriteWave(path, 0.2);
    QVERIFY(fixture.Open(path));
    QVERIFY(fixture.Boxes.isEmpty());
    QCOMPARE(fixture.Status(), name);
    // Read as the user reads it: Qt's accessibility interface renders a
    // label shown as markup to its plain text, which would drop the tag.
    auto* panel = fixture.Form().StatusBar1->findChild<QLabel*>();
    QVERIFY(panel);
    QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(panel);
    QVERIFY(readable);
    QCOMPARE(readable->text(QAccessible::Name), name);
}

void TestWaveCommands::cancelChangesNothing()
{
    TWaveFixture fixture;
    TForm1& form = fixture.Form();
    QVERIFY(fixture.Open(FShort));
    const QImage view = form.WaveGraph1->Picture().copy();
    form.StatusBar1->SetPanelText(QStringLiteral("before"));
    QVERIFY(fixture.Open(QString()));
    QCOMPARE(form.OpenDialog1->FileName, FShort);
    QCOMPARE(form.WaveGraph1->Picture(), view);
    QCOMPARE(fixture.Status(), QStringLiteral("before"));
    QCOMPARE(fixture.PlayStop(), Enabled);
    QVERIFY(fixture.Boxes.isEmpty());

    // A cancel before any choice leaves Play and Stop disabled.
    TWaveFixture fresh;
    QVERIFY(fresh.Open(QString()));
    QCOMPARE(fresh.PlayStop(), Disabled);
}

void TestWaveCommands::openOfAMissingFileEndsAtTheReader()
{
    TWaveFixture fixture;
    TForm1& form = fixture.Form();
    form.StatusBar1->SetPanelText(QStringLiteral("before"));
    const QString missing = FFolder.filePath(QStringLiteral("missing.wav"));
    QVERIFY(fixture.Open(missing));
    QCOMPARE(fixture.BoxTexts(), QStringList({"File not found."}));
    QCOMPARE(fixture.Boxes[0].Caption, QStringLiteral("Vorlena"));
    QCOMPARE(fixture.Boxes[0].Icon, TMessageIcon::Stop);
    QCOMPARE(fixture.Status(), QStringLiteral("before"));
    QCOMPARE(fixture.PlayStop(), Disabled);
    // The dialog keeps the new name: a later "Play" tries that file.
    QCOMPARE(form.OpenDialog1->FileName, missing);
}

void TestWaveCommands::openOfAPipeOrDeviceIsRefusedWithoutWaiting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe without a writer") << "pipe";
    QTest::newRow("character device") << "device";
}

// A named pipe with no writer would hold an open for ever, and a device may
// never end: both are refused before anything is opened, through the
// general error box, and the window keeps the wave it showed.
void TestWaveCommands::openOfAPipeOrDeviceIsRefusedWithoutWaiting()
{
    QFETCH(QString, kind);
    QTemporaryDir folder;
    const QString path = folder.filePath(kind + QStringLiteral(".wav"));
    const QByteArray pathBytes = QFile::encodeName(path);
    if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(pathBytes.constData(), 0600), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));

    TWaveFixture fixture;
    TForm1& form = fixture.Form();
    QVERIFY(fixture.Open(FShort));
    const QImage view = form.WaveGraph1->Picture().copy();
    const std::int32_t count = form.WaveGraph1->SampleCount;
    fixture.Boxes.clear();

    // Should the open wait for a writer after all, this becomes the writer
    // after a while, so that the test fails instead of hanging.
    std::atomic<bool> done = false;
    std::atomic<bool> rescued = false;
    std::thread watchdog([&] {
        for (int waited = 0; waited < 100 && !done; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int writer = done ? -1 : ::open(pathBytes.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            rescued = true;
            ::close(writer);
        }
    });
    const bool answered = fixture.Open(path);
    done = true;
    watchdog.join();

    QVERIFY(answered);
    QVERIFY(!rescued);
    QCOMPARE(fixture.BoxTexts(), QStringList({"File access denied."}));
    QCOMPARE(fixture.Boxes[0].Caption, QStringLiteral("Vorlena"));
    QCOMPARE(fixture.Boxes[0].Icon, TMessageIcon::Stop);
    QCOMPARE(fixture.Status(), QStringLiteral("short.wav"));
    QCOMPARE(fixture.PlayStop(), Enabled);
    QCOMPARE(form.WaveGraph1->SampleCount, count);
    QCOMPARE(form.WaveGraph1->Picture(), view);
}

void TestWaveCommands::stopBeforePlayRaisesNoDeviceOpen()
{
    TWaveFixture fixture;
    TForm1& form = fixture.Form();
    QVERIFY(fixture.Open(FShort));
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    form.Stop1->trigger();
    QCOMPARE(fixture.BoxTexts(), QStringList({"No MCI device open.", "No MCI device open."}));
    QCOMPARE(fixture.Boxes[1].Caption, QStringLiteral("Vorlena"));
    QVERIFY(!form.Timer1->isActive());
}

void TestWaveCommands::playScrollsTheWaveUntilTheEnd()
{
    TWaveFixture fixture;
    TForm1& form = fixture.Form();
    TWaveGraph& view = *form.WaveGraph1;
    QVERIFY(fixture.Open(FShort));
    QTest::mouseClick(form.BitBtn3, Qt::LeftButton);
    QVERIFY(form.Timer1->isActive());
    QCOMPARE(form.MediaPlayer1->Mode(), TMPModes::Playing);
    QCOMPARE(form.MediaPlayer1->FileName(), FShort);

    // Each tick maps the player's position onto the view.
    QTRY_VERIFY(view.Przesuniecie() > 0);
    const long double count = view.SampleCount;
    QCOMPARE(view.Przesuniecie(),
             double(static_cast<long double>(PlaybackPosition) / 10000 * (count - view.VisibleCount) / count));
    QVERIFY(PlaybackPosition > 0 && PlaybackPosition <= 10000);

    // The end of the file: the tick turns itself off; the view stays.
    QTRY_VERIFY_WITH_TIMEOUT(!form.Timer1->isActive(), 5000);
    QVERIFY(view.Przesuniecie() > 0.5);
    QVERIFY(fixture.Boxes.isEmpty());
    // "Stop" after the end raises nothing: the player is still open.
    form.Stop1->trigger();
    QVERIFY(fixture.Boxes.isEmpty());
}

void TestWaveCommands::stopKeepsTheLastOffset()
{
    TWaveFixture fixture;
    TForm1& form = fixture.Form();
    QVERIFY(fixture.Open(FLong));
    form.Play1->trigger();
    QTRY_VERIFY(form.WaveGraph1->Przesuniecie() > 0);
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    QTRY_VERIFY(!form.Timer1->isActive());
    const double offset = form.WaveGraph1->Przesuniecie();
    QTest::qWait(200);
    QCOMPARE(form.WaveGraph1->Przesuniecie(), offset);
    QVERIFY(offset < 0.5);
    QCOMPARE(form.MediaPlayer1->Mode(), TMPModes::Stopped);
    QVERIFY(fixture.Boxes.isEmpty());
}

void TestWaveCommands::playTwiceRestartsFromTheBeginning()
{
    TWaveFixture fixture;
    TForm1& form = fixture.Form();
    QVERIFY(fixture.Open(FLong));
    form.Play1->trigger();
    QTRY_VERIFY(form.MediaPlayer1->Position() >= 600);
    form.BitBtn3Click();
    QVERIFY(form.MediaPlayer1->Position() < 300);
    QVERIFY(form.Timer1->isActive());
    QVERIFY(fixture.Boxes.isEmpty());
}

void TestWaveCommands::openWhilePlayingClosesThePlayerAndTheTickReportsIt()
{
    TWaveFixture fixture;
    TForm1& form = fixture.Form();
    QVERIFY(fixture.Open(FLong));
    form.Play1->trigger();
    QVERIFY(fixture.Open(FShort));
    QCOMPARE(form.MediaPlayer1->Mode(), TMPModes::NotReady);
    QCOMPARE(fixture.Status(), QStringLiteral("short.wav"));
    // Timer1 still runs; its next tick stops itself and the closed player.
    QTRY_VERIFY(!form.Timer1->isActive());
    QTest::qWait(120);
    QCOMPARE(fixture.BoxTexts(), QStringList({"No MCI device open."}));
}

void TestWaveCommands::playOfAFileThePlayerCannotOpen()
{
    TWaveFixture fixture;
    TForm1& form = fixture.Form();
    const QString garbage = FFolder.filePath(QStringLiteral("garbage.wav"));
    {
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4000, 'x'));
    }
    QVERIFY(fixture.Open(garbage));
    fixture.Boxes.clear(); // whatever the reader said about it
    form.Play1->trigger();
    QCOMPARE(fixture.Boxes.size(), 1);
    QVERIFY(fixture.Boxes[0].Text.endsWith(QLatin1Char('.')));
    QVERIFY(fixture.Boxes[0].Text != QStringLiteral("No MCI device open."));
    QVERIFY(!form.Timer1->isActive());
    QCOMPARE(form.MediaPlayer1->Mode(), TMPModes::NotReady);
}

void TestWaveCommands::stereoFileIsRefusedButTheCommandGoesOn()
{
    TWaveFixture fixture;
    TForm1& form = fixture.Form();
    const QString stereo = FFolder.filePath(QStringLiteral("stereo.wav"));
    WriteWave(stereo, 0.2, 2);
    QVERIFY(fixture.Open(stereo));
    QCOMPARE(fixture.BoxTexts(), QStringList({"Program odczytuje tylko pliki MONO."}));
    QCOMPARE(fixture.Status(), QStringLiteral("stereo.wav"));
    QCOMPARE(fixture.PlayStop(), Enabled);
    QCOMPARE(form.WaveGraph1->Picture().size(), form.WaveGraph1->size());
}

// A take recorded over the opened one, as a recorder or editor saves it:
// the view and the player must agree on what is played.
void TestWaveCommands::playReadsAFileReplacedSinceItWasOpened_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("shownCount");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("a longer take") << 10.0 << 1 << 160000 << QStringList{};
    QTest::newRow("a shorter take") << 0.2 << 1 << 3200 << QStringList{};
    QTest::newRow("a stereo take") << 0.6 << 2 << 1 << QStringList{"Program odczytuje tylko pliki MONO."};
}
void TestWaveCommands::playReadsAFileReplacedSinceItWasOpened()
{
    QFETCH(double, seconds);
    QFETCH(int, channels);
    QFETCH(int, shownCount);
    QFETCH(QStringList, boxes);
    TWaveFixture fixture;
    TForm1& form = fixture.Form();
    const QString take = FFolder.filePath(QStringLiteral("take.wav"));
    WriteWave(take, 0.6);
    QVERIFY(fixture.Open(take));
    QCOMPARE(form.WaveGraph1->SampleCount, 9600);

    WriteWave(take, seconds, channels);
    form.Play1->trigger();
    QCOMPARE(fixture.BoxTexts(), boxes);
    QCOMPARE(form.WaveGraph1->SampleCount, shownCount);
    QCOMPARE(fixture.Status(), QStringLiteral("take.wav"));
    // As "Open Wave..." does, the command goes on and plays what is there now.
    QCOMPARE(form.MediaPlayer1->Mode(), TMPModes::Playing);
    QCOMPARE(form.MediaPlayer1->Length(), qint64(seconds * 1000));
    form.Stop1->trigger();
}

// Same size, same modification time: the view keeps its samples (and any
// later scrolling) instead of reading the file on every "Play".
void TestWaveCommands::playOfAnUnchangedFileDoesNotReadItAgain()
{
    TWaveFixture fixture;
    TForm1& form = fixture.Form();
    QVERIFY(fixture.Open(FShort));
    form.WaveGraph1->Samples.assign(form.WaveGraph1->Samples.size(), 0);
    form.Play1->trigger();
    QCOMPARE(form.MediaPlayer1->Mode(), TMPModes::Playing);
    QVERIFY(std::all_of(form.WaveGraph1->Samples.cbegin(), form.WaveGraph1->Samples.cend(),
                        [](std::int32_t sample) { return sample == 0; }));
    form.Stop1->trigger();
    QVERIFY(fixture.Boxes.isEmpty());
}

VORLENA_WINDOW_TEST_MAIN(TestWaveCommands)
#include "tst_wavecommands.moc"
