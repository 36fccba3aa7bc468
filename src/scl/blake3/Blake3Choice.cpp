// Which many-input functions BLAKE3 uses on this processor: the fastest of those it runs, timed
// once per process the first time they are needed (FunctionChoice.h), or the one the variable
// names: SUMTIDE_BLAKE3_CHUNKS for TSCL_blake3's, SUMTIDE_BLAKE3_MIXED for the lanes'.

#include "scl/blake3/Blake3Constants.h"
#include "scl/blake3/Blake3Kernels.h"

#include <array>

namespace Sumtide::Blake3Internal {

namespace {

#ifdef SUMTIDE_BLAKE3_X86
// On x86 builds these rows point at the vector functions. Elsewhere they are null, and RunsSse41,
// RunsAvx2 and RunsAvx512 return false there, so those rows are never run.
constexpr TMany Sse41 = ManySse41;
constexpr TMany Avx2 = ManyAvx2;
constexpr TMany Avx512 = ManyAvx512;
constexpr TMixed Sse41Mixed = MixedSse41;
constexpr TMixed Avx2Mixed = MixedAvx2;
constexpr TMixed Avx512Mixed = MixedAvx512;
#else
constexpr TMany Sse41 = nullptr;
constexpr TMany Avx2 = nullptr;
constexpr TMany Avx512 = nullptr;
constexpr TMixed Sse41Mixed = nullptr;
constexpr TMixed Avx2Mixed = nullptr;
constexpr TMixed Avx512Mixed = nullptr;
#endif

// The fourth field is Lanes, how many inputs a row hashes at once. ChooseRow returns an index into
// this table, and ManyInUse and Many index ManyCandidates() with it, so the order of rows is part
// of that contract.
const FunctionChoice::TCandidate<TMany> Candidates[] = {
    {"portable", ManyPortable, FunctionChoice::Always, 1},
    {"sse41", Sse41, RunsSse41, 4},
    {"avx2", Avx2, RunsAvx2, 8},
    {"avx512", Avx512, RunsAvx512, 16},
};

const FunctionChoice::TCandidate<TMixed> MixedRows[] = {
    {"portable", MixedPortable, FunctionChoice::Always, 1},
    {"sse41", Sse41Mixed, RunsSse41, 4},
    {"avx2", Avx2Mixed, RunsAvx2, 8},
    {"avx512", Avx512Mixed, RunsAvx512, 16},
};

// As many chunks as the widest function hashes at once, twice: 32 KiB, some microseconds.
constexpr std::size_t TimedChunks = 32;

} // namespace

std::span<const FunctionChoice::TCandidate<TMany>> ManyCandidates() {
  return Candidates;
}

std::vector<double> MeasureMany() {
  // A fixed pattern of bytes: only the time taken matters, not the digests.
  std::vector<std::uint8_t> Data(TimedChunks * ChunkBytes);
  for (std::size_t I = 0; I < Data.size(); ++I)
    Data[I] = static_cast<std::uint8_t>(I * 131 + 7);
  std::array<const std::uint8_t*, TimedChunks> Inputs;
  for (std::size_t I = 0; I < TimedChunks; ++I)
    Inputs[I] = Data.data() + I * ChunkBytes;
  std::array<std::uint8_t, TimedChunks * CvBytes> Out;
  // The timed call hashes the inputs as whole chunks. Each has BlocksPerChunk blocks, starts from
  // Initial and has counter 0 plus its index (IncrementCounter is true). It has no common flags,
  // ChunkStart on its first block and ChunkEnd on its last. Each chunk's chaining value goes to
  // its CvBytes of Out.
  const TManyInputs Work{Inputs.data(), TimedChunks, BlocksPerChunk, Initial,  0,
                         true,          0,           ChunkStart,     ChunkEnd, Out.data()};
  // MeasureRows is given the bytes of one pass, and the lambda returns the ticks that one pass of
  // a row takes.
  return FunctionChoice::MeasureRows(ManyCandidates(), static_cast<double>(Data.size()),
                                     [&](const auto& Row) {
                                       const double Start = FunctionChoice::Ticks();
                                       Row.Function(Work);
                                       return FunctionChoice::Ticks() - Start;
                                     });
}

std::size_t ManyInUse() {
  // A function-local static, so it is set once even with concurrent first callers. The first call
  // either reads the forcing variable or times the rows, and later calls return the kept row.
  static const std::size_t Chosen =
      FunctionChoice::ChooseRow(ManyCandidates(), FunctionChoice::Forced(ManyVariable),
                                FunctionChoice::DefaultMargin, MeasureMany);
  return Chosen;
}

std::span<const FunctionChoice::TCandidate<TMixed>> MixedCandidates() {
  return MixedRows;
}

// What the lanes give the mixed function over small files: whole chunks first, then last chunks
// of one to sixteen blocks, longest first.
std::vector<double> MeasureMixed() {
  std::vector<std::uint8_t> Data(TimedChunks * ChunkBytes);
  for (std::size_t I = 0; I < Data.size(); ++I)
    Data[I] = static_cast<std::uint8_t>(I * 131 + 7);
  std::array<const std::uint8_t*, TimedChunks> Inputs;
  std::array<std::uint64_t, TimedChunks> Counters;
  std::array<std::uint8_t, TimedChunks> Blocks, Lengths, First, Last;
  std::size_t Bytes = 0;
  // The inputs vary their shape. Counters cycle 0 to 3. The first half are whole chunks. In the
  // second half, pairs lose two blocks each: I = 16 and 17 keep BlocksPerChunk, I = 18 and 19 have
  // two fewer, and I = 30 and 31 have fourteen fewer.
  for (std::size_t I = 0; I < TimedChunks; ++I) {
    Inputs[I] = Data.data() + I * ChunkBytes;
    Counters[I] = I % 4;
    Blocks[I] = static_cast<std::uint8_t>(I < TimedChunks / 2 ? BlocksPerChunk
                                                              : BlocksPerChunk - (I - 16) / 2 * 2);
    // Even inputs end in a full 64-byte block, and odd ones in a block of 17 bytes.
    Lengths[I] = static_cast<std::uint8_t>(I % 2 == 0 ? 64 : 17);
    First[I] = ChunkStart;
    Last[I] = ChunkEnd;
    // Each block counts as BlockBytes in the rate, whatever its last length.
    Bytes += Blocks[I] * BlockBytes;
  }
  std::array<std::uint8_t, TimedChunks * CvBytes> Out;
  // No common flags; every input starts from the chaining value Initial.
  const TMixedInputs Work{Inputs.data(), TimedChunks,    Initial,      0,           Counters.data(),
                          Blocks.data(), Lengths.data(), First.data(), Last.data(), Out.data()};
  return FunctionChoice::MeasureRows(MixedCandidates(), static_cast<double>(Bytes),
                                     [&](const auto& Row) {
                                       const double Start = FunctionChoice::Ticks();
                                       Row.Function(Work);
                                       return FunctionChoice::Ticks() - Start;
                                     });
}

std::size_t MixedInUse() {
  static const std::size_t Chosen =
      FunctionChoice::ChooseRow(MixedCandidates(), FunctionChoice::Forced(MixedVariable),
                                FunctionChoice::DefaultMargin, MeasureMixed);
  return Chosen;
}

void Many(const TManyInputs& Work) {
  // The pointer is looked up once, which is consistent because ManyInUse never changes its answer
  // after its first call.
  static const TMany InUse = ManyCandidates()[ManyInUse()].Function;
  InUse(Work);
}

} // namespace Sumtide::Blake3Internal
