// The portable BLAKE2b lane kernel: each active lane's blocks through the portable compression, one
// lane after the other. Eight lanes, as many as the vector kernel, so that a lane set behaves alike
// whichever it runs.

#include "rtl/SecureWipe.h"
#include "scl/blake2/Blake2Kernels.h"

namespace Sumtide::Blake2Internal {

void Blake2bLaneBlocksPortable(TBlake2bLaneState& State,
                               const std::uint8_t* const Data[Lanes::MaxLanes], std::size_t Count,
                               TLaneMask Active, TLaneMask Last) {
  for (std::size_t L = 0; L < PortableLanes; ++L) {
    if ((Active >> L & 1) == 0)
      continue;
    std::uint64_t Chain[8];
    std::uint64_t Counter[2] = {State.Counter[0][L], State.Counter[1][L]};
    for (int W = 0; W < 8; ++W)
      Chain[W] = State.Chain[W][L];
    const std::uint8_t* Block = Data[L];
    for (std::size_t I = 0; I < Count; ++I, Block += 128) {
      AddToCounter(Counter, State.Step[L]);
      Blake2bCompressPortable(Chain, Counter, Block, I + 1 == Count && (Last >> L & 1) != 0);
    }
    for (int W = 0; W < 8; ++W)
      State.Chain[W][L] = Chain[W];
    State.Counter[0][L] = Counter[0];
    State.Counter[1][L] = Counter[1];
    SecureZero(Chain, sizeof Chain);
  }
}

} // namespace Sumtide::Blake2Internal
