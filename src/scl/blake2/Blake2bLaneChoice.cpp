// Which BLAKE2b lane kernel TBlake2bLanes uses on this processor: the fastest of those it runs with
// all their lanes busy, timed once per process (FunctionChoice.h) with the margin every digest's
// lane kernels are chosen by (LaneChoice.h), or the one SUMTIDE_BLAKE2B_LANES names.

#include "scl/blake2/Blake2Kernels.h"
#include "scl/blake2/Blake2bConstants.h"
#include "scl/lanes/LaneChoice.h"

namespace Sumtide::Blake2Internal {

namespace {

#ifdef SUMTIDE_BLAKE2B_X86
constexpr TLaneBlocks Avx2 = Blake2bLaneBlocksAvx2;
constexpr TLaneBlocks Avx512 = Blake2bLaneBlocksAvx512;
#else
constexpr TLaneBlocks Avx2 = nullptr;
constexpr TLaneBlocks Avx512 = nullptr;
#endif

const FunctionChoice::TCandidate<TLaneBlocks> Candidates[] = {
    {"portable", Blake2bLaneBlocksPortable, FunctionChoice::Always, PortableLanes},
    {"avx2", Avx2, RunsBlake2bAvx2, Avx2Lanes},
    {"avx512", Avx512, RunsBlake2bLanesAvx512, Avx512Lanes},
};

constexpr std::size_t TimedBlocks = 8; // per lane: 8 KiB for eight lanes

} // namespace

std::span<const FunctionChoice::TCandidate<TLaneBlocks>> Blake2bLaneCandidates() {
  return Candidates;
}

std::vector<double> MeasureBlake2bLaneKernels() {
  std::vector<std::uint8_t> Bytes(Blake2bMaxLanes * TimedBlocks * 128);
  for (std::size_t I = 0; I < Bytes.size(); ++I)
    Bytes[I] = static_cast<std::uint8_t>(I * 131 + 7);
  const std::uint8_t* Data[Lanes::MaxLanes] = {};
  for (std::size_t L = 0; L < Blake2bMaxLanes; ++L)
    Data[L] = Bytes.data() + L * TimedBlocks * 128;
  TBlake2bLaneState State{};
  for (std::size_t L = 0; L < Blake2bMaxLanes; ++L) {
    for (int W = 0; W < 8; ++W)
      State.Chain[W][L] = Blake2bInitial[W];
    State.Step[L] = 128;
  }
  // The work of one lane's blocks is 1, and a pass is divided by the kernel's lane count.
  std::vector<double> Rates = FunctionChoice::MeasureRows(
      Blake2bLaneCandidates(), 1, [&](const FunctionChoice::TCandidate<TLaneBlocks>& Kernel) {
        const TLaneMask Every = (TLaneMask{1} << Kernel.Lanes) - 1;
        const double Start = FunctionChoice::Ticks();
        Kernel.Function(State, Data, TimedBlocks, Every, 0);
        return (FunctionChoice::Ticks() - Start) / static_cast<double>(Kernel.Lanes);
      });
  for (double& Rate : Rates)
    Rate *= static_cast<double>(TimedBlocks * 128);
  return Rates;
}

std::size_t Blake2bLaneKernelInUse() {
  static const std::size_t Chosen = FunctionChoice::ChooseRow(
      Blake2bLaneCandidates(), FunctionChoice::Forced(Blake2bLaneVariable), LaneChoice::LaterMargin,
      MeasureBlake2bLaneKernels);
  return Chosen;
}

} // namespace Sumtide::Blake2Internal
