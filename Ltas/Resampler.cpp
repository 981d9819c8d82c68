#include "Ltas/Resampler.h"

#include "Ltas/LtasError.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr std::size_t FlushChunk = 4096; // samples per call while draining
constexpr std::size_t MostRoom = 65536;  // output samples asked of one call, at most

// soxr designs its filters with an FFT whose tables are one cache for the
// whole process, set up on first use with no guard (and guarded later only
// where the library is built with OpenMP): converters are made and freed
// one at a time, so takes read side by side can each make their own.
std::mutex SetUpMutex;

} // namespace

TResampler::TResampler(double inputRate, double outputRate)
    : FRatio(outputRate / inputRate)
{
    if (inputRate == outputRate)
        return;
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    quality.passband_end = PassbandShare;
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    const std::lock_guard lock(SetUpMutex);
    FSoxr = soxr_create(inputRate, outputRate, 1, &error, nullptr, &quality, &runtime);
    if (error)
        throw TLtasError(QStringLiteral("cannot convert %1 Hz to %2 Hz: %3")
                             .arg(inputRate)
                             .arg(outputRate)
                             .arg(QString::fromLatin1(error)));
}

TResampler::~TResampler()
{
    const std::lock_guard lock(SetUpMutex);
    soxr_delete(FSoxr);
}

void TResampler::Process(const std::vector<float>& input, std::vector<float>& output)
{
    if (!FSoxr) {
        output.insert(output.end(), input.begin(), input.end());
        return;
    }
    // soxr takes a null input as the end of the signal.
    if (input.empty())
        return;
    if (!FLevelKnown) {
        for (float sample : input)
            FLevel += double(sample) / double(input.size());
        FLevelKnown = true;
    }
    FShifted.resize(input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        FShifted[i] = float(double(input[i]) - FLevel);
    run(FShifted.data(), FShifted.size(), output);
}

void TResampler::Flush(std::vector<float>& output)
{
    if (FSoxr)
        run(nullptr, 0, output);
}

void TResampler::run(const float* input, std::size_t length, std::vector<float>& output)
{
    // Room for what this input yields plus some of the filter's backlog, but
    // never more than MostRoom whatever the rates; a full buffer means soxr
    // has more, so it is called again.
    const std::size_t room = std::min(static_cast<std::size_t>(std::ceil(double(length) * FRatio)), MostRoom)
        + FlushChunk;
    std::size_t consumed = 0;
    for (;;) {
        const std::size_t start = output.size();
        output.resize(start + room);
        std::size_t used = 0, produced = 0;
        const float* rest = input ? input + consumed : nullptr;
        const soxr_error_t error = soxr_process(FSoxr, rest, length - consumed, &used, output.data() + start, room,
                                                &produced);
        output.resize(start + produced);
        for (std::size_t i = start; i < output.size(); ++i)
            output[i] = float(double(output[i]) + FLevel);
        if (error)
            throw TLtasError(QStringLiteral("sample-rate conversion failed: %1").arg(QString::fromLatin1(error)));
        consumed += used;
        if (consumed == length && produced < room)
            return;
    }
}
