// libFuzzer target: arbitrary bytes as a WAV file for the waveform view's
// reader, then redraws at several zooms and scroll offsets, as the program's
// playback would scroll a loaded file.
#include "WaveGraph/WaveGraph.h"
#include "desktop/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <memory>

namespace {

struct Session
{
    std::unique_ptr<QApplication> application;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TWaveGraph> view;
    QString path;
};

Session& session()
{
    static Session s = [] {
        Session made;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_wavegraph";
        static char* argv[] = {name, nullptr};
        made.application = std::make_unique<QApplication>(argc, argv);
        made.folder = std::make_unique<QTemporaryDir>();
        made.path = made.folder->filePath(QStringLiteral("input.wav"));
        made.view = std::make_unique<TWaveGraph>();
        made.view->resize(780, 116);
        // The stereo refusal box would block; record nothing instead.
        SetMessageBoxSink([](const QString&, const QString&, TMessageIcon) {});
        return made;
    }();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Session& s = session();
    {
        QFile file(s.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    TWaveGraph& view = *s.view;
    try {
        view.LoadFromFile(s.path);
    } catch (const std::exception&) {
        // A file error leaves the view as far as the load got; draw that too.
    }

    // Each input is drawn from its start at zoom 1 and then at three more
    // pairs of zoom and scroll offset, chosen from its bytes: a crash
    // reproduces from the input alone, and the corpus as a whole meets
    // every pair without paying for all of them on every input.
    static const double zooms[] = {1.0, 2.0, 0.5, 3.0, 1e-9, 0.0, -1.0};
    static const double offsets[] = {0.0, 0.25, 0.9999, 1.0, -0.5, 2.0};
    constexpr std::size_t pairs = std::size(zooms) * std::size(offsets);
    std::size_t pick = size;
    for (std::size_t i = 0; i < size; ++i)
        pick = pick * 31 + data[i];
    view.Redraw();
    for (int round = 0; round < 3; ++round, pick /= pairs) {
        view.SetZoom(zooms[pick % pairs / std::size(offsets)]);
        view.SetPrzesuniecie(offsets[pick % std::size(offsets)]);
        view.Redraw();
    }
    view.SetZoom(1.0);
    view.SetPrzesuniecie(0.0);
    return 0;
}
