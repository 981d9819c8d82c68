#include "FastFourier/FastFourier.h"
#include "FastFourier/tests/LiteralFourier.h"
#include "Spectrum/SpectrumAnalysis.h"
#include "VoiceAnalysis/QuickFourier.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

// The program's shape: a 1024-point transform of 512 captured 16-bit samples
// followed by 512 zeros, imaginary parts zero, no window.
namespace {

constexpr quint32 TransformLength = SpectrumAnalysis::TransformLength;
constexpr int BlockLength = SoundFormat::BlockLength;        // samples per captured block
constexpr int SpectrumPoints = SpectrumAnalysis::WidePoints; // chart points at the 0-8000 Hz range

std::array<std::int16_t, BlockLength> CapturedBlock()
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::array<std::int16_t, BlockLength> block{};
    for (auto& value : block)
        value = static_cast<std::int16_t>(sample(random));
    return block;
}

void LoadBlock(TFastFourier& fourier, const std::array<std::int16_t, BlockLength>& block)
{
    for (int i = 0; i < BlockLength; ++i)
        fourier.Input[static_cast<std::size_t>(i)].Re = block[static_cast<std::size_t>(i)];
}

void BM_LiteralExecute(benchmark::State& state)
{
    TFastFourier fourier;
    fourier.SetNumSamples(TransformLength);
    LoadBlock(fourier, CapturedBlock());
    for (auto _ : state) {
        fourier.ApplyWindow(fourier.Window);
        LiteralTransform(fourier.Input, fourier.Output, TFastFourier::FullTurn);
        benchmark::DoNotOptimize(fourier.Output.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LiteralExecute);

void BM_Execute(benchmark::State& state)
{
    TFastFourier fourier;
    fourier.SetNumSamples(TransformLength);
    LoadBlock(fourier, CapturedBlock());
    for (auto _ : state) {
        fourier.Execute();
        benchmark::DoNotOptimize(fourier.Output.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Execute);

// Complex input in every element: the transform does the same work for any
// input, so this should match BM_Execute.
void BM_ExecuteComplexInput(benchmark::State& state)
{
    TFastFourier fourier;
    fourier.SetNumSamples(TransformLength);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (auto& element : fourier.Input)
        element = {value(random), value(random)};
    for (auto _ : state) {
        fourier.Execute();
        benchmark::DoNotOptimize(fourier.Output.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ExecuteComplexInput);

// The voice analysis's double-precision real transform of the same block:
// the pitch's and the cepstra's frames run it hundreds of times a second.
void BM_QuickExecute(benchmark::State& state)
{
    TQuickFourier fourier{int(TransformLength)};
    const auto block = CapturedBlock();
    std::copy(block.begin(), block.end(), fourier.Input.begin());
    for (auto _ : state) {
        fourier.Execute();
        benchmark::DoNotOptimize(fourier.Output.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_QuickExecute);

// The numeric part of one analysis tick: load the block, transform, and the
// weighted amplitudes of bins 1 .. SpectrumPoints - 1.
void BM_TickArithmetic(benchmark::State& state)
{
    const auto block = CapturedBlock();
    std::array<double, SpectrumPoints> trace{};
    TFastFourier fourier;
    fourier.SetNumSamples(TransformLength);
    for (auto _ : state) {
        LoadBlock(fourier, block);
        fourier.Execute();
        SpectrumAnalysis::WriteWeightedSpectrum(fourier, trace);
        benchmark::DoNotOptimize(trace.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TickArithmetic);

} // namespace

BENCHMARK_MAIN();
