#include "app/MainWindow.h"

#include "FastFourier/FastFourier.h"
#include "LineIn/LineIn.h"
#include "Spectrum/NoiseGate.h"
#include "Spectrum/SpectrumAnalysis.h"
#include "WaveGraph/WaveGraph.h"
#include "Wykres/SpectrumChartLook.h"
#include "Wykres/Wykres.h"
#include "app/AboutWindow.h"
#include "app/AnchoredArea.h"
#include "app/OpenDialog.h"
#include "app/StatusBar.h"
#include "base/Nearest.h"
#include "desktop/Application.h"
#include "desktop/CheckMark.h"
#include "desktop/Glyph.h"
#include "desktop/VolumeControl.h"
#include "sound/MediaPlayer.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

std::int32_t NoiseLevel = 0;
std::int32_t LevelCandidate = 0;
std::int32_t CalibrationTicks = 0;
bool Calibrating = false;
std::int32_t PlaybackPosition = 0;

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;

namespace {

constexpr double FixedRangeTop = 10000.0; // chart's Y units, for a quiet input
constexpr int AnalysisIntervalMs = 33;
constexpr int PlaybackIntervalMs = 50;
constexpr int PositionScale = 10000; // playback position units per file

const QString NoiseLevelText = QStringLiteral("Auto Detect of Noise Level = ");

QFont PixelFont(int pixels, bool bold)
{
    // Sized in pixels, not points, so the text keeps its height at any screen DPI and goes on
    // fitting the controls' pixel rectangles.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QPushButton* BitBtn(const QString& caption, const QString& glyph, const QFont& font)
{
    auto* button = new QPushButton(caption);
    button->setIcon(QIcon(EdgedGlyph(QImage(glyph))));
    button->setIconSize(QSize(16, 16));
    button->setFont(font);
    return button;
}

// Every handler runs through the general error box: an error abandons the
// rest of the handler, is shown, and the program carries on.
template <typename Sender, typename Signal>
void ConnectHandler(Sender* sender, Signal signal, TForm1* form, void (TForm1::*handler)())
{
    QObject::connect(sender, signal, form,
                     [form, handler] { TApplication::RunHandler([form, handler] { (form->*handler)(); }); });
}

} // namespace

TForm1::TForm1(QWidget* owner)
    : QMainWindow(owner)
{
    TApplication::SetMainWindow(this);
    createControls();
    createMenus();
    connectHandlers();
    TApplication::RunHandler([this] { FormCreate(); });
}

// The body runs before QObject deletes the children, so LineIn1 still exists when FormDestroy
// stops the capture.
TForm1::~TForm1()
{
    TApplication::RunHandler([this] { FormDestroy(); });
}

void TForm1::createControls()
{
    setWindowTitle(QStringLiteral("Vorlena"));
    // Resizable, with a system menu and a minimise button but no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(PixelFont(11, false));

    StatusBar1 = new TStatusBar(this);
    constexpr int statusBarHeight = 19;
    StatusBar1->setFixedHeight(statusBarHeight);
    setStatusBar(StatusBar1);

    FClientArea = new TAnchoredArea(QSize(DesignedClientWidth, DesignedClientHeight - statusBarHeight), this);
    setCentralWidget(FClientArea);

    WaveGraph1 = new TWaveGraph;
    WaveGraph1->SetZoom(1.0);
    FClientArea->Place(WaveGraph1, QRect(5, 5, 780, 116), TAnchor::Left | TAnchor::Top | TAnchor::Right);

    Wykres1 = new TWykres;
    Wykres1->setCursor(Qt::CrossCursor);
    Wykres1->SetWykr1Visible(true);
    Wykres1->SetWykr2Visible(true);
    Wykres1->SetIntegerX(true);
    Wykres1->SetSymetrycznyX(false);
    Wykres1->SetSymetrycznyY(false);
    Wykres1->SetNumPoints(0);
    FClientArea->Place(Wykres1, QRect(5, 120, 693, 126),
                       TAnchor::Left | TAnchor::Top | TAnchor::Right | TAnchor::Bottom);

    const QFont buttonFont = PixelFont(13, true);
    const TAnchors corner = TAnchor::Right | TAnchor::Bottom;
    BitBtn5 = BitBtn(QStringLiteral("Hit"), QStringLiteral(":/vorlena/hit.xpm"), buttonFont);
    FClientArea->Place(BitBtn5, QRect(701, 125, 84, 25), corner);
    BitBtn3 = BitBtn(QStringLiteral("Play"), QStringLiteral(":/vorlena/play.xpm"), buttonFont);
    BitBtn3->setEnabled(false);
    FClientArea->Place(BitBtn3, QRect(701, 155, 84, 25), corner);
    BitBtn2 = BitBtn(QStringLiteral("Stop"), QStringLiteral(":/vorlena/stop.xpm"), buttonFont);
    BitBtn2->setEnabled(false);
    FClientArea->Place(BitBtn2, QRect(701, 185, 84, 27), corner);
    BitBtn1 = BitBtn(QStringLiteral("Exit"), QStringLiteral(":/vorlena/exit.xpm"), buttonFont);
    FClientArea->Place(BitBtn1, QRect(701, 215, 84, 27), corner);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    setTabOrder(BitBtn3, BitBtn5);
    BitBtn1->setFocus();

    LineIn1 = new TLineIn(this);
    MediaPlayer1 = new TMediaPlayer(this);
    Timer2 = new QTimer(this);
    // Qt's default coarse timer rounds 33 ms to 32, four ticks to one
    // capture buffer: the wait for a tick would then be the same all run long.
    Timer2->setTimerType(Qt::PreciseTimer);
    Timer2->setInterval(AnalysisIntervalMs);
    Timer2->start();
    FastFourier1 = new TFastFourier(this);
    FastFourier1->SetNumSamples(0);
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetFilter(QStringLiteral("WAVE Files [*.wav]|*.wav"));
    Timer1 = new QTimer(this);
    Timer1->setTimerType(Qt::PreciseTimer); // every 50 ms, not rounded to a coarse grid
    Timer1->setInterval(PlaybackIntervalMs);
}

void TForm1::createMenus()
{
    MainMenu1 = new QMenuBar(this);
    setMenuBar(MainMenu1);

    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    OpenWave1 = File1->addAction(QStringLiteral("Open Wave..."));
    SoundRegulator1 = File1->addAction(QStringLiteral("Sound Regulator..."));
    N1 = File1->addSeparator();
    Exit1 = File1->addAction(QStringLiteral("Exit"));

    Sound1 = MainMenu1->addMenu(QStringLiteral("&Sound"));
    AdaptNoiseLevel1 = Sound1->addAction(QStringLiteral("Adapt Noise Level"));
    AdaptNoiseLevel1->setShortcut(QKeySequence(Qt::Key_F5));
    N2 = Sound1->addSeparator();
    Play1 = Sound1->addAction(QStringLiteral("Play"));
    Play1->setEnabled(false);
    Stop1 = Sound1->addAction(QStringLiteral("Stop"));
    Stop1->setEnabled(false);
    N8000Hz1 = Sound1->addAction(QStringLiteral("8000 Hz"));

    Help1 = MainMenu1->addMenu(QStringLiteral("&Help"));
    About1 = Help1->addAction(QStringLiteral("About..."));

    // The client area as designed, below the menu bar; the size limits keep
    // the designed proportions of the outer frame (560 .. 1000 x 315 .. 400
    // with an 8-pixel wide border and 50 pixels of title, menu and border).
    const int menuHeight = MainMenu1->sizeHint().height();
    resize(DesignedClientWidth, menuHeight + DesignedClientHeight);
    // The least height, 315 - 50 = 265, equals the designed one, so the area can grow taller but
    // not shorter. The width may shrink from 788 to 552, which takes 236 pixels off the chart: 693
    // becomes 457.
    setMinimumSize(560 - 8, menuHeight + 315 - 50);
    setMaximumSize(1000 - 8, menuHeight + 400 - 50);
}

void TForm1::connectHandlers()
{
    connect(FClientArea, &TAnchoredArea::Resized, this, [this] { TApplication::RunHandler([this] { FormResize(); }); });
    ConnectHandler(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    ConnectHandler(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    ConnectHandler(BitBtn3, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
    ConnectHandler(BitBtn5, &QPushButton::clicked, this, &TForm1::BitBtn5Click);
    ConnectHandler(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    ConnectHandler(OpenWave1, &QAction::triggered, this, &TForm1::OpenWave1Click);
    ConnectHandler(SoundRegulator1, &QAction::triggered, this, &TForm1::SoundRegulator1Click);
    ConnectHandler(AdaptNoiseLevel1, &QAction::triggered, this, &TForm1::AdaptNoiseLevel1Click);
    ConnectHandler(Play1, &QAction::triggered, this, &TForm1::Play1Click);
    ConnectHandler(Stop1, &QAction::triggered, this, &TForm1::Stop1Click);
    // Qt toggles a checkable item before it reports the trigger; the mark
    // belongs to the handler alone, so that toggle is undone first.
    connect(N8000Hz1, &QAction::triggered, this, [this](bool checked) {
        if (N8000Hz1->isCheckable())
            N8000Hz1->setChecked(!checked);
    });
    // Must stay after the lambda above: Qt calls slots in the order they were connected, so the
    // handler sees the mark as it was before the click.
    ConnectHandler(N8000Hz1, &QAction::triggered, this, &TForm1::N8000Hz1Click);
    ConnectHandler(About1, &QAction::triggered, this, &TForm1::About1Click);
    ConnectHandler(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    ConnectHandler(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
}

void TForm1::FormCreate()
{
    move(x(), 100);
    move(100, y());
    // Only the client area: the menu bar and status bar keep their colours.
    QPalette black = FClientArea->palette();
    black.setColor(QPalette::Window, Qt::black);
    FClientArea->setPalette(black);
    FClientArea->setAutoFillBackground(true);
    setUpAnalysis();
    OpenDialog1->InitialDir = QDir::currentPath();
    // Comes last, so an error raised by the capture leaves the chart, the calibration state and
    // the dialog already set up.
    LineIn1->Start();
}

void TForm1::setUpAnalysis()
{
    NoiseLevel = 0;
    CalibrationTicks = 0;
    Calibrating = true;
    FastFourier1->SetNumSamples(SpectrumAnalysis::TransformLength);
    Wykres1->SetNumPoints(SpectrumAnalysis::NarrowPoints);
    StyleSpectrumChart(*Wykres1, SpectrumAnalysis::HertzPerPoint);
    Wykres1->Wykr2Y[1] = 1.0;
    Wykres1->FixedMaxY = FixedRangeTop;
    Wykres1->FixedY = true;
}

void TForm1::FormDestroy()
{
    LineIn1->Stop();
}

void TForm1::FormResize()
{
    // A new picture of the chart's current size, not the old one stretched.
    Wykres1->DiscardPicture();
    Wykres1->Redraw();
    WaveGraph1->Redraw();
}

void TForm1::BitBtn1Click()
{
    close();
}

void TForm1::Exit1Click()
{
    close();
}

void TForm1::Timer2Timer()
{
    const TLiveBlock::TCopy block = LiveBlock.Latest();
    FLiveSpectrum.Update(*FastFourier1, block.Samples, block.Count);
    FLiveSpectrum.WriteTo(Wykres1->Wykr1Y);
    // Cleared before PeakY is read: with FixedY set, PeakY would answer the
    // fixed range's top instead of the live trace's peak.
    Wykres1->FixedY = false;
    if (Calibrating) {
        // Nothing is drawn while the noise is being measured.
        if (CalibrationTicks >= NoiseGate::CalibrationLength) {
            Calibrating = false;
            return;
        }
        NoiseGate::MeasureStep(
            CalibrationTicks, [this] { return Wykres1->PeakY(); }, LevelCandidate, NoiseLevel);
        ++CalibrationTicks;
        return;
    }
    // A quiet input is drawn on the fixed range instead of magnifying noise.
    Wykres1->FixedY = Wykres1->PeakY() < NoiseLevel;
    StatusBar1->SetPanelText(NoiseLevelText + QString::number(NoiseLevel));
    // Redraw works the ranges out again, now with the FixedY just decided.
    Wykres1->Redraw();
}

void TForm1::BitBtn5Click()
{
    // Copies the latest spectrum into the second trace, where it stays as the template until the
    // next click. Nothing is redrawn here; the next drawing tick of Timer2 shows it.
    FLiveSpectrum.WriteTo(Wykres1->Wykr2Y);
}

void TForm1::AdaptNoiseLevel1Click()
{
    // Setting the state is enough, since Timer2 is already running and its next tick takes the
    // first measurement. Until the calibration ends, Timer2Timer leaves the chart undrawn.
    Calibrating = true;
    NoiseLevel = 0;
    CalibrationTicks = 0;
}

void TForm1::N8000Hz1Click()
{
    Timer2->stop();
    // The mark read here is the one from before the click. On the first click there is none, so
    // the chart goes from NarrowPoints to WidePoints and the item gets its mark; the second click
    // reverses both.
    if (N8000Hz1->isChecked())
        Wykres1->SetNumPoints(SpectrumAnalysis::NarrowPoints);
    else
        Wykres1->SetNumPoints(SpectrumAnalysis::WidePoints);
    // Both ranges show their points at the same spacing.
    Wykres1->StepX = SpectrumAnalysis::HertzPerPoint;
    SetCheckMark(N8000Hz1, !N8000Hz1->isChecked());
    Timer2->start();
}

void TForm1::OpenWave1Click()
{
    if (!OpenDialog1->Execute(this))
        return;
    loadWave();
}

void TForm1::loadWave()
{
    MediaPlayer1->Close();
    // Taken before the read: a change during it is seen at the next "Play".
    FWaveStamp = TFileStamp::Of(OpenDialog1->FileName);
    WaveGraph1->LoadFromFile(OpenDialog1->FileName);
    WaveGraph1->Redraw();
    StatusBar1->SetPanelText(QFileInfo(OpenDialog1->FileName).fileName());
    BitBtn2->setEnabled(true);
    BitBtn3->setEnabled(true);
    Play1->setEnabled(true);
    Stop1->setEnabled(true);
}

void TForm1::BitBtn3Click()
{
    Play1Click();
}

void TForm1::Play1Click()
{
    // A file replaced since it was opened is read again, so that the view
    // shows what is heard.
    if (TFileStamp::Of(OpenDialog1->FileName) != FWaveStamp)
        loadWave();
    MediaPlayer1->Close();
    MediaPlayer1->SetFileName(OpenDialog1->FileName);
    MediaPlayer1->Open();
    MediaPlayer1->Play();
    Timer1->start();
}

void TForm1::BitBtn2Click()
{
    Stop1Click();
}

void TForm1::Stop1Click()
{
    // Timer1 needs no stopping here: its next tick finds the player no longer playing and stops
    // itself.
    MediaPlayer1->Stop();
}

void TForm1::Timer1Timer()
{
    // The end of the file and the Stop command both arrive here. The waveform keeps its last
    // offset.
    if (MediaPlayer1->Mode() != TMPModes::Playing) {
        Timer1->stop();
        MediaPlayer1->Stop();
        return;
    }
    const qint64 position = MediaPlayer1->Position();
    const qint64 length = MediaPlayer1->Length();
    // An empty file or wave has no place to scroll to: the offset stays.
    if (length != 0 && WaveGraph1->SampleCount != 0) {
        // The cast keeps the division from being a whole-number one, which would give 0 until the
        // very end. Position 3000 of 12000 gives 0.25, stored as 2500.
        PlaybackPosition = Nearest(static_cast<long double>(position) / length * PositionScale);
        const long double count = WaveGraph1->SampleCount;
        // Scales by the part of the wave that lies outside the view, so the end of the file brings
        // the last samples into view rather than scrolling past them. With 80000 samples, 8000 of
        // them visible, and a PlaybackPosition of 2500, the offset is 0.25 x 72000 / 80000 =
        // 0.225; at 10000 it is 0.9.
        WaveGraph1->SetPrzesuniecie(double(static_cast<long double>(PlaybackPosition) / PositionScale
                                           * (count - WaveGraph1->VisibleCount) / count));
    }
    WaveGraph1->Redraw();
}

void TForm1::SoundRegulator1Click()
{
    // The temporary object lives only until Start returns.
    TVolumeControl().Start();
}

void TForm1::About1Click()
{
    // Form2 must have been created by now. The call returns only when that window closes, and
    // Timer2Timer goes on running meanwhile.
    Form2->ShowModal();
}
