#pragma once

#include <benchmark/benchmark.h>

#include <QtGlobal>

// main() of a benchmark of widgets: they need an application object, here
// of type Application, on the offscreen platform unless another one is
// asked for.
template <typename Application> int RunWidgetBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    Application application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
