// Update throughput of TSCL_blake2b beside OpenSSL's BLAKE2b-512 on the same 1 MiB buffer, in the
// same run, and the block function the component uses on this processor (chosen by timing;
// SUMTIDE_BLAKE2B_BLOCK forces one). After the usual report it prints the median throughput of
// each and the ratio ours / OpenSSL. Beside them, each lane kernel this processor runs with all its
// lanes busy (a message of 128 KiB in each, bytes counted over every lane; SUMTIDE_BLAKE2B_LANES
// forces the one TBlake2bLanes uses), and the kernel in use with its gain over the component.

#include "ComponentUpdate.h"
#include "OpenSslPeer.h"
#include "RateReporter.h"
#include "scl/SCLblake2b.h"
#include "scl/blake2/Blake2Kernels.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::size_t BufferSize = std::size_t{1} << 20;

template <class THash> void BenchOurs(benchmark::State& State) {
  Sumtide::Bench::BenchComponentUpdate<THash>(State, BufferSize);
}

// The kernel of row Kernel over one message of PerLane bytes in each of its lanes.
void BenchLaneKernel(benchmark::State& State, std::size_t Kernel) {
  namespace B = Sumtide::Blake2Internal;
  constexpr std::size_t PerLane = 128 << 10;
  const auto& Row = B::Blake2bLaneCandidates()[Kernel];
  std::vector<std::uint8_t> Bytes(Row.Lanes * PerLane);
  for (std::size_t I = 0; I < Bytes.size(); ++I)
    Bytes[I] = static_cast<std::uint8_t>(I * 131 + 7);
  const std::uint8_t* Data[Sumtide::Lanes::MaxLanes] = {};
  B::TBlake2bLaneState Lanes{};
  for (std::size_t L = 0; L < Row.Lanes; ++L) {
    Data[L] = Bytes.data() + L * PerLane;
    Lanes.Step[L] = 128;
  }
  const B::TLaneMask Every = (B::TLaneMask{1} << Row.Lanes) - 1;
  for (auto _ : State) {
    Row.Function(Lanes, Data, PerLane / 128, Every, 0);
    benchmark::DoNotOptimize(Lanes.Chain);
  }
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Bytes.size()));
}

std::string LaneRowName(std::string_view Kernel) {
  return "BLAKE2b/lanes/" + std::string(Kernel);
}

} // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BLAKE2b/Sumtide", BenchOurs<Sumtide::TSCL_blake2b>);
  benchmark::RegisterBenchmark("BLAKE2b/OpenSSL", [](benchmark::State& S) {
    Sumtide::Bench::BenchEvpUpdate(S, EVP_blake2b512(), BufferSize);
  });
  namespace B = Sumtide::Blake2Internal;
  for (std::size_t Kernel = 0; Kernel < B::Blake2bLaneCandidates().size(); ++Kernel)
    if (B::Blake2bLaneCandidates()[Kernel].Runs())
      benchmark::RegisterBenchmark(LaneRowName(B::Blake2bLaneCandidates()[Kernel].Name).c_str(),
                                   BenchLaneKernel, Kernel);
  benchmark::Initialize(&argc, argv);
  Sumtide::Bench::TRateReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();

  const double Ours = Reporter.Median("BLAKE2b/Sumtide") / 1e6;
  const double Peer = Reporter.Median("BLAKE2b/OpenSSL") / 1e6;
  const std::string_view InUse = B::Blake2bCandidates()[B::Blake2bBlocksInUse()].Name;
  std::printf("\n%-8s %12s %14s %8s   block function in use\n", "digest", "ours MB/s",
              "OpenSSL MB/s", "ratio");
  std::printf("%-8s %12.1f %14.1f %8.3f   %.*s\n", "BLAKE2b", Ours, Peer,
              Peer > 0 ? Ours / Peer : 0.0, static_cast<int>(InUse.size()), InUse.data());
  const std::string_view LanesInUse = B::Blake2bLaneCandidates()[B::Blake2bLaneKernelInUse()].Name;
  const double Lanes = Reporter.Median(LaneRowName(LanesInUse)) / 1e6;
  std::printf("%-8s %12.1f %14s %8.3f   lane kernel in use, over the component: %.*s\n", "lanes",
              Lanes, "", Ours > 0 ? Lanes / Ours : 0.0, static_cast<int>(LanesInUse.size()),
              LanesInUse.data());
  return 0;
}
