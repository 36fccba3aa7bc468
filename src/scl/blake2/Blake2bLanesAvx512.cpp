// The AVX-512 BLAKE2b lane kernel: eight lanes, one in each 64-bit element of a 512-bit register,
// the working vector's sixteen words in sixteen registers, every rotation one vprorq. A round is
// the eight mixes of the one-message function, each on all lanes at once; the message words are
// turned from eight rows of blocks into sixteen registers of words once per block.

#include "scl/blake2/Blake2Kernels.h"

#ifdef SUMTIDE_BLAKE2B_X86

#include "scl/blake2/Blake2bConstants.h"

// GCC 12 takes the placeholder its AVX-512 shuffles and rotates pass for the unused masked-off
// result (an undefined vector, initialized from itself) for a value that may be used
// uninitialized, and says so wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#define SUMTIDE_BLAKE2B_LANE_TARGET "avx512f"
#include "scl/blake2/Blake2bLaneRounds.h"

namespace Sumtide::Blake2Internal {

namespace {

#define SUMTIDE_BLAKE2B_LANES __attribute__((always_inline, target("avx512f"))) inline

// An opaque register move: a row loaded once feeds two shuffles, and without it the compiler may
// fold the load into both and read the row twice.
SUMTIDE_BLAKE2B_LANES __m512i Pin(__m512i V) {
  __asm__("" : "+v"(V));
  return V;
}

// Words 8 * Half to 8 * Half + 7 of the block at Read[L] + Offset of each lane L, into Word[8 *
// Half + J], word J of every lane: eight loads and three steps of eight shuffles.
SUMTIDE_BLAKE2B_LANES void TransposeHalf(const std::uint8_t* const (&Read)[Lanes::MaxLanes],
                                         std::size_t Offset, __m512i* Word) {
  // T[2 * P] holds, in its 128-bit part K, word 2 * K of lanes 2 * P and 2 * P + 1; T[2 * P + 1]
  // word 2 * K + 1.
  __m512i T[8];
#pragma GCC unroll 4
  for (int P = 0; P < 4; ++P) {
    const __m512i Even = Pin(_mm512_loadu_si512(Read[2 * P] + Offset));
    const __m512i Odd = Pin(_mm512_loadu_si512(Read[2 * P + 1] + Offset));
    T[2 * P] = _mm512_unpacklo_epi64(Even, Odd);
    T[2 * P + 1] = _mm512_unpackhi_epi64(Even, Odd);
  }
  // The 128-bit parts gathered across the four pairs of lanes, for the even words and the odd.
#pragma GCC unroll 2
  for (int Odd = 0; Odd < 2; ++Odd) {
    const __m512i Low01 = _mm512_shuffle_i64x2(T[Odd], T[2 + Odd], 0x88); // words 0, 4 (+ Odd)
    const __m512i Low23 = _mm512_shuffle_i64x2(T[4 + Odd], T[6 + Odd], 0x88);
    const __m512i High01 = _mm512_shuffle_i64x2(T[Odd], T[2 + Odd], 0xdd); // words 2, 6 (+ Odd)
    const __m512i High23 = _mm512_shuffle_i64x2(T[4 + Odd], T[6 + Odd], 0xdd);
    Word[0 + Odd] = _mm512_shuffle_i64x2(Low01, Low23, 0x88);
    Word[4 + Odd] = _mm512_shuffle_i64x2(Low01, Low23, 0xdd);
    Word[2 + Odd] = _mm512_shuffle_i64x2(High01, High23, 0x88);
    Word[6 + Odd] = _mm512_shuffle_i64x2(High01, High23, 0xdd);
  }
}

struct TMix512 {
  SUMTIDE_BLAKE2B_LANES static void Mix(__m512i& A, __m512i& B, __m512i& C, __m512i& D, __m512i X,
                                        __m512i Y) {
    A = _mm512_add_epi64(_mm512_add_epi64(A, B), X);
    D = _mm512_ror_epi64(_mm512_xor_si512(D, A), 32);
    C = _mm512_add_epi64(C, D);
    B = _mm512_ror_epi64(_mm512_xor_si512(B, C), 24);
    A = _mm512_add_epi64(_mm512_add_epi64(A, B), Y);
    D = _mm512_ror_epi64(_mm512_xor_si512(D, A), 16);
    C = _mm512_add_epi64(C, D);
    B = _mm512_ror_epi64(_mm512_xor_si512(B, C), 63);
  }
};

#undef SUMTIDE_BLAKE2B_LANES

} // namespace

__attribute__((target("avx512f"))) void
Blake2bLaneBlocksAvx512(TBlake2bLaneState& State, const std::uint8_t* const Data[Lanes::MaxLanes],
                        std::size_t Count, TLaneMask Active, TLaneMask Last) {
  if (Active == 0 || Count == 0)
    return;
  const std::uint8_t* Read[Lanes::MaxLanes];
  Lanes::LanePointers(Data, Active, Avx512Lanes, Read);

  __m512i H[8];
  for (int W = 0; W < 8; ++W)
    H[W] = _mm512_load_si512(State.Chain[W]);
  __m512i Low = _mm512_load_si512(State.Counter[0]);
  __m512i High = _mm512_load_si512(State.Counter[1]);
  const __m512i Step = _mm512_load_si512(State.Step);
  const __m512i One = _mm512_set1_epi64(1);
  const auto LastMask = static_cast<__mmask8>(Last);

  for (std::size_t Block = 0; Block < Count; ++Block) {
    __m512i M[16];
    TransposeHalf(Read, 128 * Block, M);
    TransposeHalf(Read, 128 * Block + 64, M + 8);

    Low = _mm512_add_epi64(Low, Step);
    High = _mm512_mask_add_epi64(High, _mm512_cmplt_epu64_mask(Low, Step), High, One);
    __m512i V[16];
    for (int W = 0; W < 8; ++W) {
      V[W] = H[W];
      V[8 + W] = _mm512_set1_epi64(static_cast<long long>(Blake2bInitial[W]));
    }
    V[12] = _mm512_xor_si512(V[12], Low);
    V[13] = _mm512_xor_si512(V[13], High);
    if (Block + 1 == Count)
      V[14] = _mm512_mask_xor_epi64(V[14], LastMask, V[14], _mm512_set1_epi64(-1));

    AllLaneRounds<TMix512>(V, M);

    // H ^= V[W] ^ V[W + 8], in one three-way exclusive or.
    for (int W = 0; W < 8; ++W)
      H[W] = _mm512_ternarylogic_epi64(H[W], V[W], V[8 + W], 0x96);
  }

  const auto Mask = static_cast<__mmask8>(Active);
  for (int W = 0; W < 8; ++W)
    _mm512_mask_store_epi64(State.Chain[W], Mask, H[W]);
  _mm512_mask_store_epi64(State.Counter[0], Mask, Low);
  _mm512_mask_store_epi64(State.Counter[1], Mask, High);
}

} // namespace Sumtide::Blake2Internal

#endif
