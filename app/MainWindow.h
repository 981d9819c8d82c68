#pragma once

#include "Spectrum/LiveSpectrum.h"
#include "app/FileStamp.h"

#include <QMainWindow>

#include <cstdint>

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class TAnchoredArea;
class TFastFourier;
class TForm2;
class TLineIn;
class TMediaPlayer;
class TOpenDialog;
class TStatusBar;
class TWaveGraph;
class TWykres;

// State shared by the main window's handlers, once per process.
// The noise gate of the analysis tick:
extern std::int32_t NoiseLevel;       // threshold, in the chart's Y units
extern std::int32_t LevelCandidate;   // last measured peak x 1.25; never reset
extern std::int32_t CalibrationTicks; // ticks since the calibration started
extern bool Calibrating;
// The last playback position read, in ten-thousandths of the file's length.
extern std::int32_t PlaybackPosition;

// The main window: live spectrum chart with its template, waveform view of
// an opened WAV file, the commands on them, capture and playback. Closing it
// ends the program. Every handler runs on the window thread.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm1(QWidget* owner = nullptr);
    ~TForm1() override;

    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* OpenWave1 = nullptr;
    QAction* SoundRegulator1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Sound1 = nullptr;
    QAction* Play1 = nullptr;
    QAction* Stop1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* About1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    TWykres* Wykres1 = nullptr;
    TWaveGraph* WaveGraph1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    TLineIn* LineIn1 = nullptr;
    TMediaPlayer* MediaPlayer1 = nullptr;
    QTimer* Timer2 = nullptr;
    TFastFourier* FastFourier1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    QTimer* Timer1 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QAction* N8000Hz1 = nullptr;
    QAction* AdaptNoiseLevel1 = nullptr;
    QAction* N2 = nullptr;

    void FormCreate();
    void FormDestroy();
    void FormResize();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn5Click();
    void Exit1Click();
    void OpenWave1Click();
    void SoundRegulator1Click();
    void AdaptNoiseLevel1Click();
    void Play1Click();
    void Stop1Click();
    void N8000Hz1Click();
    void About1Click();
    void Timer1Timer();
    void Timer2Timer();

    // Size of the client area below the menu bar as designed, status bar
    // included, in pixels.
    static constexpr int DesignedClientWidth = 788;
    static constexpr int DesignedClientHeight = 265;

private:
    void createControls();
    void createMenus();
    void connectHandlers();
    void setUpAnalysis();
    void loadWave();

    TAnchoredArea* FClientArea = nullptr;
    TLiveSpectrum FLiveSpectrum;
    // The opened file as the waveform view read it.
    TFileStamp FWaveStamp;
};

// The program's two windows, created by the program entry.
extern TForm1* Form1;
extern TForm2* Form2;
