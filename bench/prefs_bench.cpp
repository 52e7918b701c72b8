// Latency of single preference writes on the SQLite store, one committed transaction each, on a file in /tmp.
// Each write is timed on its own so the median is a per-call latency, not an average that hides the periodic
// auto-checkpoint (which shows in the tail instead).

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/prefs/preferences.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmUp = 1000;
constexpr int kSamples = 20000;
constexpr int kKeys = 64;  ///< a game's worth of keys, rewritten in turn

struct Stats {
  double medianUs = 0;
  double p99Us = 0;
  double meanUs = 0;
};

// Times `op(i)` for each i, one sample per call.
Stats Measure(const std::function<void(int)>& op) {
  for (int i = 0; i < kWarmUp; ++i) op(i);
  std::vector<double> us(kSamples);
  for (int i = 0; i < kSamples; ++i) {
    const auto start = Clock::now();
    op(kWarmUp + i);
    us[i] = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
  Stats s;
  for (double v : us) s.meanUs += v / kSamples;
  std::sort(us.begin(), us.end());
  s.medianUs = us[us.size() / 2];
  s.p99Us = us[us.size() * 99 / 100];
  return s;
}

void Print(const char* name, const Stats& s) {
  std::printf("%-28s median %8.2f us   p99 %8.2f us   mean %8.2f us\n", name, s.medianUs, s.p99Us, s.meanUs);
}

}  // namespace

int main() {
  std::string dir = "/tmp/prefs-bench-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  std::vector<std::string> keys;
  for (int k = 0; k < kKeys; ++k) keys.push_back("bench.key" + std::to_string(k));

  Stats setInt;
  {
    auto opened = engine::SqlitePreferences::Open(dir + "/prefs.sqlite");
    if (!opened) {
      std::fprintf(stderr, "%s\n", opened.ErrorMessage().c_str());
      return 1;
    }
    auto store = opened.Take();
    // Values change on every call: a write of an unchanged value skips the disk and would flatter the figure.
    setInt = Measure([&](int i) { store->SetInt(keys[i % kKeys], i); });
    Print("sqlite SetInt", setInt);
    Print("sqlite SetFloat",
          Measure([&](int i) { store->SetFloat(keys[i % kKeys], static_cast<float>(i) * 0.5f); }));
    Print("sqlite SetInt, same value", Measure([&](int i) { store->SetInt(keys[i % kKeys], 7); }));
    volatile int sink = 0;
    Print("sqlite GetInt (cached)", Measure([&](int i) { sink = sink + store->GetInt(keys[i % kKeys]); }));
    // Save is rare (pause, quit); a few hundred samples are enough and keep the run short.
    const auto start = Clock::now();
    constexpr int kSaves = 200;
    for (int i = 0; i < kSaves; ++i) {
      store->SetInt(keys[0], i);
      store->Save();
    }
    std::printf("%-28s mean   %8.2f us\n", "sqlite SetInt + Save",
                std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kSaves);
  }
  {
    engine::MemoryPreferences memory;
    Print("memory SetInt", Measure([&](int i) { memory.SetInt(keys[i % kKeys], i); }));
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);

  std::printf("figure pref_write_us %.2f us\n", setInt.medianUs);
  return 0;
}
