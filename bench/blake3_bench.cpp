// Update throughput of TSCL_blake3 on buffers of 1 MiB and 16 KiB; many small messages (4,096 of
// 0 to 4 KiB, as a folder of small files) hashed in the lanes (TBlake3Lanes) and one component per
// lane; then the rate of each many-input function this processor runs, of both forms, over the
// same inputs (the choices' own timing) and the one in use (SUMTIDE_BLAKE3_CHUNKS and
// SUMTIDE_BLAKE3_MIXED force one). Its peer, b3sum, is timed as a whole process beside
// sumtide-sum (bench/README.md).

#include "BenchData.h"
#include "ComponentUpdate.h"
#include "RateReporter.h"
#include "scl/SCLblake3.h"
#include "scl/blake3/Blake3Kernels.h"
#include "scl/blake3/Blake3Lanes.h"
#include "scl/lanes/DigestCatalogue.h"

#include <benchmark/benchmark.h>
#include <bit>
#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

// Small messages cut from one buffer, each fed whole and ended at once in the next free lane, as
// sumtide-sum feeds small files.
void BenchSmallMessages(benchmark::State& State, Sumtide::IDigestLanes& Lanes) {
  constexpr std::size_t Count = 4096, Longest = 4096;
  std::mt19937 Rng(20261212);
  std::vector<std::size_t> Lengths(Count);
  std::size_t Total = 0;
  for (std::size_t& Length : Lengths)
    Total += Length = Rng() % (Longest + 1);
  const auto Buffer = Sumtide::Bench::PatternBytes(Total);
  std::uint8_t Digest[32];
  for (auto _ : State) {
    std::size_t Next = 0, Done = 0, At = 0;
    while (Done < Count) {
      for (auto Free = Lanes.FreeLanes(); Free != 0 && Next < Count; Free &= Free - 1) {
        const auto Lane = static_cast<std::size_t>(std::countr_zero(Free));
        Lanes.Start(Lane);
        Lanes.Feed(Lane, std::span(Buffer).subspan(At, Lengths[Next]));
        Lanes.End(Lane);
        At += Lengths[Next++];
      }
      Lanes.Run();
      for (auto Finished = Lanes.DoneLanes(); Finished != 0; Finished &= Finished - 1) {
        Lanes.TakeDigest(static_cast<std::size_t>(std::countr_zero(Finished)), Digest);
        ++Done;
      }
    }
    benchmark::DoNotOptimize(Digest);
  }
  State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(Total));
}

} // namespace

int main(int argc, char** argv) {
  for (const std::size_t Size : {std::size_t{1} << 20, std::size_t{16} << 10})
    benchmark::RegisterBenchmark(
        ("BLAKE3/Sumtide/" + std::to_string(Size)).c_str(), [Size](benchmark::State& State) {
          Sumtide::Bench::BenchComponentUpdate<Sumtide::TSCL_blake3>(State, Size);
        });
  benchmark::RegisterBenchmark("BLAKE3/Lanes/4096x0-4KiB", [](benchmark::State& State) {
    Sumtide::Blake3Internal::TBlake3Lanes Lanes;
    BenchSmallMessages(State, Lanes);
  });
  benchmark::RegisterBenchmark("BLAKE3/Streams/4096x0-4KiB", [](benchmark::State& State) {
    const auto Lanes = Sumtide::NewComponentLanes(*Sumtide::FindDigestKind("blake3"));
    BenchSmallMessages(State, *Lanes);
  });
  benchmark::Initialize(&argc, argv);
  Sumtide::Bench::TRateReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();

  namespace B = Sumtide::Blake3Internal;
  const auto Rows = B::ManyCandidates();
  const auto MixedRows = B::MixedCandidates();
  const std::vector<double> Rates = B::MeasureMany(), MixedRates = B::MeasureMixed();
  std::printf("\n%-10s %16s %16s\n", "function", "chunks (B/tick)", "mixed (B/tick)");
  for (std::size_t I = 0; I < Rows.size(); ++I)
    std::printf("%-10.*s %16.3f %16.3f%s%s\n", static_cast<int>(Rows[I].Name.size()),
                Rows[I].Name.data(), Rates[I], MixedRates[I],
                I == B::ManyInUse() ? "   chunks in use" : "",
                I == B::MixedInUse() ? "   mixed in use" : "");
  return 0;
}
