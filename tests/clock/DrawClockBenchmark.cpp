// How long one face takes to draw, at the notification icon's size and at a new clock's size.
#include "clock/Clock.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

void DrawFace(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    QWidget form;
    TClock clock(nullptr, &form);
    clock.SetAutoUpdate(false);
    clock.SetNumbering(side > 32);
    platform::TBitmap face;
    face.SetWidth(side);
    face.SetHeight(side);
    face.Canvas().Font = clock.Font();
    for (auto _ : state)
        clock.DrawClock(face);
}

BENCHMARK(DrawFace)->Arg(32)->Arg(150)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
