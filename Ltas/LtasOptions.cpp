#include "Ltas/LtasOptions.h"

#include "Ltas/LtasError.h"
#include "Spectrum/SpectrumAnalysis.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

constexpr int LargestSide = 10000; // pixels; bounds the picture's memory

TLtasError UsageError(const QString& message)
{
    return TLtasError(message, TLtasError::UsageExit);
}

double ParseSeconds(const QString& option, const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        throw UsageError(QStringLiteral("%1 needs a time in seconds, 0 or more, not \"%2\"").arg(option, text));
    return value;
}

TLtasGate ParseGate(const QString& text)
{
    if (text == QLatin1String("start"))
        return {TLtasGate::TRule::StartUp, 0};
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0)
        throw UsageError(QStringLiteral("--gate needs a whole number, 0 or more, or start, not \"%1\"").arg(text));
    return {TLtasGate::TRule::Given, double(value)};
}

TLtasMean ParseMean(const QString& text)
{
    if (text == QLatin1String("power"))
        return TLtasMean::Power;
    if (text == QLatin1String("amplitude"))
        return TLtasMean::Amplitude;
    throw UsageError(QStringLiteral("--average needs power or amplitude, not \"%1\"").arg(text));
}

int ParseChannel(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1)
        throw UsageError(QStringLiteral("--channel needs a channel number, 1 or more, not \"%1\"").arg(text));
    return value;
}

QSize ParseSize(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,5})x([0-9]{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    const int width = match.hasMatch() ? match.captured(1).toInt() : 0;
    const int height = match.hasMatch() ? match.captured(2).toInt() : 0;
    if (width < 1 || height < 1 || width > LargestSide || height > LargestSide)
        throw UsageError(
            QStringLiteral("--size needs WIDTHxHEIGHT in pixels, 1 to %1 each, not \"%2\"").arg(LargestSide).arg(text));
    return {width, height};
}

// "LOW-HIGH" in Hz: a floor from which a window of three periods still
// fits a short recording, and a ceiling above it.
std::pair<double, double> ParsePitchRange(const QString& text)
{
    constexpr double LowestFloor = 20, HighestCeiling = 8000; // Hz; the ceiling is the 16 kHz signal's Nyquist
    const QStringList parts = text.split(QLatin1Char('-'));
    bool lowOk = false, highOk = false;
    const double low = parts.size() == 2 ? parts[0].toDouble(&lowOk) : 0;
    const double high = parts.size() == 2 ? parts[1].toDouble(&highOk) : 0;
    if (!lowOk || !highOk || !(low >= LowestFloor) || !(high > low) || !(high <= HighestCeiling))
        throw UsageError(QStringLiteral("--pitch-range needs LOW-HIGH in Hz, %1 <= LOW < HIGH <= %2, not \"%3\"")
                             .arg(LowestFloor)
                             .arg(HighestCeiling)
                             .arg(text));
    return {low, high};
}

} // namespace

TLtasOptions TLtasOptions::Parse(const QStringList& arguments)
{
    TLtasOptions options;
    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i) {
        QString argument = arguments[i];
        if (!optionsEnded && argument == QLatin1String("-h")) {
            options.Help = true;
            continue;
        }
        if (optionsEnded || !argument.startsWith(QLatin1String("--"))) {
            if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-"))
                throw UsageError(QStringLiteral("unknown option %1 (see --help)").arg(argument));
            options.Files.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // --name=value is the same as --name value.
        std::optional<QString> attached;
        if (const auto equals = argument.indexOf(QLatin1Char('=')); equals > 0) {
            attached = argument.mid(equals + 1);
            argument.truncate(equals);
        }
        const auto value = [&]() -> QString {
            if (attached)
                return *attached;
            if (i + 1 >= arguments.size())
                throw UsageError(QStringLiteral("%1 needs a value (see --help)").arg(argument));
            return arguments[++i];
        };
        const auto noValue = [&] {
            if (attached)
                throw UsageError(QStringLiteral("%1 takes no value").arg(argument));
        };
        if (argument == QLatin1String("--help")) {
            noValue();
            options.Help = true;
        } else if (argument == QLatin1String("--version")) {
            noValue();
            options.Version = true;
        } else if (argument == QLatin1String("--8000")) {
            noValue();
            options.Wide = true;
        } else if (argument == QLatin1String("--png")) {
            options.PngPath = value();
        } else if (argument == QLatin1String("--size")) {
            options.PngSize = ParseSize(value());
        } else if (argument == QLatin1String("--csv")) {
            options.CsvPath = value();
        } else if (argument == QLatin1String("--measures")) {
            options.MeasuresPath = value();
        } else if (argument == QLatin1String("--pitch-csv")) {
            options.PitchCsvPath = value();
        } else if (argument == QLatin1String("--pitch-range")) {
            options.PitchRange = ParsePitchRange(value());
        } else if (argument == QLatin1String("--channel")) {
            options.Channel = ParseChannel(value());
        } else if (argument == QLatin1String("--chart-average")) {
            noValue();
            options.ChartAverage = true;
        } else if (argument == QLatin1String("--from")) {
            options.FromSeconds = ParseSeconds(argument, value());
        } else if (argument == QLatin1String("--to")) {
            options.ToSeconds = ParseSeconds(argument, value());
        } else if (argument == QLatin1String("--gate")) {
            options.Gate = ParseGate(value());
        } else if (argument == QLatin1String("--average")) {
            options.Mean = ParseMean(value());
        } else {
            throw UsageError(QStringLiteral("unknown option %1 (see --help)").arg(argument));
        }
    }
    if (options.Help || options.Version)
        return options;
    if (options.Files.isEmpty())
        throw UsageError(QStringLiteral("no input file (see --help)"));
    if (options.Files.size() > 2)
        throw UsageError(QStringLiteral("at most two input files, a recording and a template (see --help)"));
    if (options.PngPath.isEmpty() && options.CsvPath.isEmpty() && options.MeasuresPath.isEmpty()
        && options.PitchCsvPath.isEmpty())
        options.CsvPath = StandardOutput;
    if (int(options.PngPath == StandardOutput) + int(options.CsvPath == StandardOutput)
            + int(options.MeasuresPath == StandardOutput) + int(options.PitchCsvPath == StandardOutput)
        > 1)
        throw UsageError(QStringLiteral("only one output can go to standard output (-)"));
    if (options.ToSeconds && *options.ToSeconds <= options.FromSeconds)
        throw UsageError(QStringLiteral("empty range: --to %1 is not after --from %2")
                             .arg(*options.ToSeconds)
                             .arg(options.FromSeconds));
    return options;
}

QString LtasHelpText()
{
    return QStringLiteral("Usage: vorlena-ltas [--png FILE|-] [--size WxH] [--csv FILE|-] [--8000]\n"
                          "                    [--measures FILE|-] [--from S] [--to S] [--channel N]\n"
                          "                    [--gate N|start] [--average power|amplitude]\n"
                          "                    [--chart-average] [--pitch-csv FILE|-]\n"
                          "                    [--pitch-range LOW-HIGH] FILE [TEMPLATE]\n"
                          "\n"
                          "The long-term average spectrum (LTAS) of a recording, as voice science\n"
                          "computes it: the file (any format libsndfile reads: WAV, FLAC, Ogg, ...)\n"
                          "is mixed to mono, converted to 16000 Hz and cut into blocks of 128 ms\n"
                          "(2048 samples) every 64 ms; each block is tapered with a Hann window and\n"
                          "transformed, and the result is the average power (root mean square, in\n"
                          "16-bit sample units) of every 15.625 Hz band over the blocks whose peak\n"
                          "reaches the noise gate, unweighted. A second file is averaged the same way\n"
                          "and drawn as the template trace, for comparison. Nothing is shown above\n"
                          "what a file holds: its Nyquist frequency, or where the conversion to\n"
                          "16000 Hz ends (7828 Hz).\n"
                          "\n"
                          "With --chart-average it is instead the average of what Vorlena's live\n"
                          "chart shows: 512-sample blocks (32 ms), no window, the chart's weights\n"
                          "1 - e^(-0.08 i), which lower the lowest bins.\n"
                          "\n"
                          "Options:\n"
                          "  --png FILE|-  draw the chart into a PNG picture, or to standard output\n"
                          "                with - (live trace: FILE, template trace: TEMPLATE),\n"
                          "                with a legend naming each file and its number of blocks\n"
                          "  --size WxH    size of the picture in pixels (default 693x126, the\n"
                          "                program's chart)\n"
                          "  --csv FILE|-  write the numbers as CSV to FILE, or to standard output\n"
                          "                with -: a header row, then one row per point with the\n"
                          "                frequency in Hz and one amplitude column per file, empty\n"
                          "                above the file's band\n"
                          "  --8000        0 to 8000 Hz (512 points) instead of 0 to 4000 Hz (256);\n"
                          "                the values below 4000 Hz are the same either way\n"
                          "  --measures FILE|-\n"
                          "                write the voice measures as CSV to FILE, or to standard\n"
                          "                output with -, and show them as a table (on standard\n"
                          "                output when no other output is asked for, else on\n"
                          "                standard error): alpha ratio, Hammarberg index, energy ratio\n"
                          "                2-4 kHz, LTAS slope (dB), the pitch's median, 5th and 95th\n"
                          "                percentiles (Hz), the median's note and the voiced\n"
                          "                fraction; always from the tapered power average\n"
                          "  --pitch-csv FILE|-\n"
                          "                write the recording's pitch contour as CSV to FILE, or to\n"
                          "                standard output with -: time_s,f0_hz, one row per frame,\n"
                          "                f0_hz empty where no voice sounds\n"
                          "  --pitch-range LOW-HIGH\n"
                          "                look for the pitch between LOW and HIGH Hz (20 to 8000).\n"
                          "                Without it a first look over 50-1200 Hz (a bass's E2 to\n"
                          "                beyond a soprano's C6) finds the voice's quartiles, and\n"
                          "                the pitch is taken again within 0.75 times the first to\n"
                          "                1.75 times the third; both as Praat's To Pitch (ac)\n"
                          "  --from S      start S seconds into each file (default 0)\n"
                          "  --to S        stop S seconds into each file (default: its end)\n"
                          "  --channel N   read channel N alone (1 is the first) instead of the\n"
                          "                mean of all\n"
                          "  --gate N      noise gate in the average's amplitude units; --gate 0\n"
                          "                keeps every block. Without it the gate comes from the\n"
                          "                whole recording: 1.25 times the peak of its quietest\n"
                          "                tenth of blocks (its noise), but at least 20 dB below its\n"
                          "                loudest tenth, so a voice with no pause is kept; silent\n"
                          "                blocks never count.\n"
                          "  --gate start  calibrate the gate on the first 22 blocks the way the\n"
                          "                program does at start-up: 1.25 times their loudest peak,\n"
                          "                the first 4 blocks not measured\n"
                          "  --average amplitude\n"
                          "                the mean amplitude instead of the average power\n"
                          "  --chart-average\n"
                          "                the average of what the live chart shows (see above)\n"
                          "  -h, --help    show this text\n"
                          "  --version     show the version\n"
                          "With no other output asked for, the CSV goes to standard output;\n"
                          "only one output can go there. The number of blocks averaged and the gate\n"
                          "are reported on standard error, with a warning when fewer than a fifth of\n"
                          "the blocks pass or more than 1 % of the samples are at full scale, and a\n"
                          "progress line for long files when standard error is a terminal. An output\n"
                          "may replace only a file of its own kind by name (.png, .csv), and a CSV\n"
                          "only when this command wrote it, never an input; a terminal, pipe or\n"
                          "device is written directly.\n"
                          "\n"
                          "Examples:\n"
                          "  vorlena-ltas take1.wav > take1.csv\n"
                          "  vorlena-ltas --measures - --png compare.png me.flac teacher.wav\n"
                          "  vorlena-ltas --8000 --from 2.5 --to 40 --gate 300 --png aria.png aria.ogg\n"
                          "  vorlena-ltas --chart-average --png live.png take1.wav\n"
                          "\n"
                          "Exit status: 0 on success, 1 when an input cannot be read or holds a\n"
                          "sample that is not a number, infinite or beyond 16 times full scale, its\n"
                          "range is empty or silent, its channels cancel out in the mono mix, no\n"
                          "block passes the gate or an output cannot be written, 2 for a command\n"
                          "line it cannot use.\n");
}

QString LtasVersionText()
{
    return QStringLiteral("vorlena-ltas " VORLENA_VERSION "\n");
}

std::size_t TLtasOptions::ShownPoints() const
{
    return Wide ? SpectrumAnalysis::WidePoints : SpectrumAnalysis::NarrowPoints;
}
