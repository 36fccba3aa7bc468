#pragma once

// The twelve rounds of the BLAKE2b lane kernels, whatever the register: each of the working
// vector's sixteen words is one register holding that word of every lane, and each message word
// one register likewise, so a round is the eight mixes of the one-message function on all lanes at
// once, with no turning of rows between them.
//
// Private to the library; included by the lane kernel files only. Each defines
// SUMTIDE_BLAKE2B_LANE_TARGET (its target) before including this, and hands Rounds its mix: a type
// with a static Mix(A, B, C, D, X, Y) over its registers. The functions have internal linkage: each
// file compiles its own.

#ifndef SUMTIDE_BLAKE2B_LANE_TARGET
#error "define SUMTIDE_BLAKE2B_LANE_TARGET, the lane kernel's target, before including this"
#endif

#include "scl/blake2/Blake2bConstants.h"

#include <utility>

namespace Sumtide::Blake2Internal {
namespace {

#define SUMTIDE_BLAKE2B_LANE_INLINE                                                                \
  __attribute__((always_inline, target(SUMTIDE_BLAKE2B_LANE_TARGET))) inline

// Round R, its message word order fixed at compile time.
template <class TMix, int R, class TWords>
SUMTIDE_BLAKE2B_LANE_INLINE void LaneRound(TWords (&V)[16], const TWords (&M)[16]) {
  constexpr const std::uint8_t* S = Blake2bSigma[R % 10];
  TMix::Mix(V[0], V[4], V[8], V[12], M[S[0]], M[S[1]]);
  TMix::Mix(V[1], V[5], V[9], V[13], M[S[2]], M[S[3]]);
  TMix::Mix(V[2], V[6], V[10], V[14], M[S[4]], M[S[5]]);
  TMix::Mix(V[3], V[7], V[11], V[15], M[S[6]], M[S[7]]);
  TMix::Mix(V[0], V[5], V[10], V[15], M[S[8]], M[S[9]]);
  TMix::Mix(V[1], V[6], V[11], V[12], M[S[10]], M[S[11]]);
  TMix::Mix(V[2], V[7], V[8], V[13], M[S[12]], M[S[13]]);
  TMix::Mix(V[3], V[4], V[9], V[14], M[S[14]], M[S[15]]);
}

template <class TMix, class TWords, int... R>
SUMTIDE_BLAKE2B_LANE_INLINE void LaneRounds(TWords (&V)[16], const TWords (&M)[16],
                                            std::integer_sequence<int, R...>) {
  (LaneRound<TMix, R>(V, M), ...);
}

// All twelve rounds over the working vector V with the message words M.
template <class TMix, class TWords>
SUMTIDE_BLAKE2B_LANE_INLINE void AllLaneRounds(TWords (&V)[16], const TWords (&M)[16]) {
  LaneRounds<TMix>(V, M, std::make_integer_sequence<int, Blake2bRounds>{});
}

#undef SUMTIDE_BLAKE2B_LANE_INLINE

} // namespace
} // namespace Sumtide::Blake2Internal
