// The AVX2 BLAKE2b lane kernel: four lanes, one in each 64-bit element of a 256-bit register, the
// rounds of Blake2bLaneRounds.h with the rotations by 32, 24 and 16 as shuffles. The working
// vector takes all sixteen registers, so the message words are read from the stack as the mixes
// need them.

#include "scl/blake2/Blake2Kernels.h"

#ifdef SUMTIDE_BLAKE2B_X86

#include "scl/blake2/Blake2bConstants.h"

#include <immintrin.h>

#define SUMTIDE_BLAKE2B_LANE_TARGET "avx2"
#include "scl/blake2/Blake2bLaneRounds.h"

namespace Sumtide::Blake2Internal {

namespace {

#define SUMTIDE_BLAKE2B_LANES __attribute__((always_inline, target("avx2"))) inline

// Each 64-bit word turned right by N.
template <int N> SUMTIDE_BLAKE2B_LANES __m256i Rotr(__m256i X) {
  if constexpr (N == 32) {
    return _mm256_shuffle_epi32(X, _MM_SHUFFLE(2, 3, 0, 1));
  } else if constexpr (N == 24) {
    const __m256i Order = _mm256_setr_epi8(3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10, 3,
                                           4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10);
    return _mm256_shuffle_epi8(X, Order);
  } else if constexpr (N == 16) {
    const __m256i Order = _mm256_setr_epi8(2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9, 2,
                                           3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9);
    return _mm256_shuffle_epi8(X, Order);
  } else {
    static_assert(N == 63);
    return _mm256_or_si256(_mm256_srli_epi64(X, 63), _mm256_add_epi64(X, X));
  }
}

struct TMix256 {
  SUMTIDE_BLAKE2B_LANES static void Mix(__m256i& A, __m256i& B, __m256i& C, __m256i& D, __m256i X,
                                        __m256i Y) {
    A = _mm256_add_epi64(_mm256_add_epi64(A, B), X);
    D = Rotr<32>(_mm256_xor_si256(D, A));
    C = _mm256_add_epi64(C, D);
    B = Rotr<24>(_mm256_xor_si256(B, C));
    A = _mm256_add_epi64(_mm256_add_epi64(A, B), Y);
    D = Rotr<16>(_mm256_xor_si256(D, A));
    C = _mm256_add_epi64(C, D);
    B = Rotr<63>(_mm256_xor_si256(B, C));
  }
};

// The block at Read[L] + Offset of each lane L into Word[J], word J of every lane: four words at a
// time, four loads and eight shuffles.
SUMTIDE_BLAKE2B_LANES void TransposeBlock(const std::uint8_t* const (&Read)[Lanes::MaxLanes],
                                          std::size_t Offset, __m256i (&Word)[16]) {
#pragma GCC unroll 4
  for (int G = 0; G < 4; ++G) {
    const std::size_t At = Offset + 32 * static_cast<std::size_t>(G);
    const __m256i R0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Read[0] + At));
    const __m256i R1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Read[1] + At));
    const __m256i R2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Read[2] + At));
    const __m256i R3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Read[3] + At));
    const __m256i Even01 = _mm256_unpacklo_epi64(R0, R1); // words 0 and 2 of lanes 0, 1
    const __m256i Odd01 = _mm256_unpackhi_epi64(R0, R1);
    const __m256i Even23 = _mm256_unpacklo_epi64(R2, R3);
    const __m256i Odd23 = _mm256_unpackhi_epi64(R2, R3);
    Word[4 * G + 0] = _mm256_permute2x128_si256(Even01, Even23, 0x20);
    Word[4 * G + 1] = _mm256_permute2x128_si256(Odd01, Odd23, 0x20);
    Word[4 * G + 2] = _mm256_permute2x128_si256(Even01, Even23, 0x31);
    Word[4 * G + 3] = _mm256_permute2x128_si256(Odd01, Odd23, 0x31);
  }
}

// All ones in the lanes whose bit is set in Mask.
SUMTIDE_BLAKE2B_LANES __m256i LaneMask(TLaneMask Mask) {
  const __m256i Bits = _mm256_setr_epi64x(1, 2, 4, 8);
  return _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(Mask), Bits), Bits);
}

SUMTIDE_BLAKE2B_LANES __m256i LoadLanes(const std::uint64_t* From) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(From));
}

// Words into To in the lanes where Keep is all ones.
SUMTIDE_BLAKE2B_LANES void StoreLanes(std::uint64_t* To, __m256i Keep, __m256i Words) {
  _mm256_maskstore_epi64(reinterpret_cast<long long*>(To), Keep, Words);
}

#undef SUMTIDE_BLAKE2B_LANES

} // namespace

__attribute__((target("avx2"))) void
Blake2bLaneBlocksAvx2(TBlake2bLaneState& State, const std::uint8_t* const Data[Lanes::MaxLanes],
                      std::size_t Count, TLaneMask Active, TLaneMask Last) {
  if (Active == 0 || Count == 0)
    return;
  const std::uint8_t* Read[Lanes::MaxLanes];
  Lanes::LanePointers(Data, Active, Avx2Lanes, Read);

  __m256i H[8];
  for (int W = 0; W < 8; ++W)
    H[W] = LoadLanes(State.Chain[W]);
  __m256i Low = LoadLanes(State.Counter[0]);
  __m256i High = LoadLanes(State.Counter[1]);
  const __m256i Step = LoadLanes(State.Step);
  // AVX2 compares 64-bit words as signed: both sides with the sign bit turned compare unsigned.
  const __m256i Sign = _mm256_set1_epi64x(static_cast<long long>(std::uint64_t{1} << 63));
  const __m256i FinalFlag = LaneMask(Last);

  for (std::size_t Block = 0; Block < Count; ++Block) {
    __m256i M[16];
    TransposeBlock(Read, 128 * Block, M);

    Low = _mm256_add_epi64(Low, Step);
    // All ones (-1) where the low word wrapped: the high word grows by one.
    const __m256i Carry =
        _mm256_cmpgt_epi64(_mm256_xor_si256(Step, Sign), _mm256_xor_si256(Low, Sign));
    High = _mm256_sub_epi64(High, Carry);
    __m256i V[16];
    for (int W = 0; W < 8; ++W) {
      V[W] = H[W];
      V[8 + W] = _mm256_set1_epi64x(static_cast<long long>(Blake2bInitial[W]));
    }
    V[12] = _mm256_xor_si256(V[12], Low);
    V[13] = _mm256_xor_si256(V[13], High);
    if (Block + 1 == Count)
      V[14] = _mm256_xor_si256(V[14], FinalFlag);

    AllLaneRounds<TMix256>(V, M);

    for (int W = 0; W < 8; ++W)
      H[W] = _mm256_xor_si256(H[W], _mm256_xor_si256(V[W], V[8 + W]));
  }

  const __m256i Keep = LaneMask(Active);
  for (int W = 0; W < 8; ++W)
    StoreLanes(State.Chain[W], Keep, H[W]);
  StoreLanes(State.Counter[0], Keep, Low);
  StoreLanes(State.Counter[1], Keep, High);
}

} // namespace Sumtide::Blake2Internal

#endif
