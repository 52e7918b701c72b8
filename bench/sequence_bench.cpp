// Costs of timed sequences: starting one (frame allocation, registration, first step), one resume through a
// frame pass, stopping, and a child that ends at once. Prints the headline figures after Google Benchmark's
// own output.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/figure_reporter.h"
#include "engine/sequence/scheduler.h"
#include "engine/sequence/sequence_runner.h"

namespace {

using engine::NextFrame;
using engine::Scheduler;
using engine::Seconds;
using engine::Sequence;
using engine::SequenceRunner;

constexpr std::int64_t kMaxLive = 10000;  ///< sequences alive at once, as in a busy arena

Sequence EveryFrame() {
  for (;;) {
    co_await NextFrame{};
  }
}

Sequence Sleeper() {
  for (;;) {
    co_await Seconds{1e9};
  }
}

Sequence Nothing() { co_return; }

Sequence Children(std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) {
    co_await Nothing();
  }
}

struct World {
  World() { runner.Attach(&scheduler, this); }
  Scheduler scheduler;
  SequenceRunner runner;
  std::uint64_t frame = 0;
  void Pass() {
    scheduler.SetFrame(++frame);
    scheduler.RunFramePass();
  }
};

// Starts batches of up to kMaxLive sequences; stopping them between batches is not timed.
void BM_SequenceStart(benchmark::State& state) {
  World world;
  std::int64_t live = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(world.runner.Start(EveryFrame()));
    if (++live == kMaxLive) {
      state.PauseTiming();
      world.runner.StopAll();
      live = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_SequenceStart)->Unit(benchmark::kNanosecond);

void BM_SequenceStartNamed(benchmark::State& state) {
  World world;
  std::int64_t live = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(world.runner.Start(EveryFrame(), "FindTargetsWithDelay"));
    if (++live == kMaxLive) {
      state.PauseTiming();
      world.runner.StopAll();
      live = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_SequenceStartNamed)->Unit(benchmark::kNanosecond);

void BM_SequenceStartStop(benchmark::State& state) {
  World world;
  for (auto _ : state) world.runner.Stop(world.runner.Start(EveryFrame()));
}
BENCHMARK(BM_SequenceStartStop)->Unit(benchmark::kNanosecond);

// One frame pass over N sequences that each resume; time per iteration / N is one resume.
void BM_SequenceResume(benchmark::State& state) {
  World world;
  for (std::int64_t i = 0; i < state.range(0); ++i) (void)world.runner.Start(EveryFrame());
  for (auto _ : state) world.Pass();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SequenceResume)->Arg(100)->Arg(1000)->Arg(kMaxLive)->Unit(benchmark::kNanosecond);

// A pass over N sequences whose waits are not due: the price of a waiting sequence per frame.
void BM_SequenceIdleScan(benchmark::State& state) {
  World world;
  for (std::int64_t i = 0; i < state.range(0); ++i) (void)world.runner.Start(Sleeper());
  for (auto _ : state) world.Pass();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SequenceIdleScan)->Arg(kMaxLive)->Unit(benchmark::kNanosecond);

// co_await of a child that ends at once; per item is one child.
void BM_SequenceInstantChild(benchmark::State& state) {
  World world;
  for (auto _ : state) (void)world.runner.Start(Children(state.range(0)));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SequenceInstantChild)->Arg(1000)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithFigures(argc, argv, [](const bench::FigureReporter& r) {
    if (const auto ns = r.Nanoseconds("BM_SequenceStart"))
      std::printf("figure sequence_start_ns %.1f ns\n", *ns);
    if (const auto ns = r.Nanoseconds("BM_SequenceResume/" + std::to_string(kMaxLive))) {
      std::printf("figure sequence_resume_ns %.2f ns\n", *ns / static_cast<double>(kMaxLive));
    }
  });
}
