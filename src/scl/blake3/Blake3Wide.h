#pragma once

// The many-input function over vector registers, one input per lane: the working vector as
// sixteen registers, register J holding word J of every lane's, so each mix works on all lanes at
// once and no word ever moves between lanes. Each block of every lane is loaded and transposed
// into sixteen message registers; the chaining values stay in registers across an input's blocks
// and are written out, input by input, at its end.
//
// The mixed form (TMixedInputs) gives every input its own counter, flags, block count and last
// block's length, and deals the inputs to the lanes back to back (Packed), so that inputs of
// different lengths keep every lane busy.
//
// Included by the kernel files only, each after defining SUMTIDE_BLAKE3_TARGET and a struct of
// its vector operations (TOps: TVector, Lanes, Set, Add, Xor, Rotate<N>, LoadBlocks, Store), so
// that everything here is compiled for and inlined into its kernel.

#include "rtl/SecureWipe.h"
#include "scl/blake3/Blake3Constants.h"
#include "scl/blake3/Blake3Kernels.h"

#ifndef SUMTIDE_BLAKE3_TARGET
#error "define SUMTIDE_BLAKE3_TARGET before including Blake3Wide.h"
#endif

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace Sumtide::Blake3Internal {
namespace {

#define SUMTIDE_BLAKE3_INLINE __attribute__((always_inline, target(SUMTIDE_BLAKE3_TARGET))) inline

template <class TOps> struct TWide {
  using V = typename TOps::TVector;
  static constexpr std::size_t Lanes = TOps::Lanes;

  SUMTIDE_BLAKE3_INLINE static void Mix(V& A, V& B, V& C, V& D, V X, V Y) {
    A = TOps::Add(TOps::Add(A, B), X);
    D = TOps::template Rotate<16>(TOps::Xor(D, A));
    C = TOps::Add(C, D);
    B = TOps::template Rotate<12>(TOps::Xor(B, C));
    A = TOps::Add(TOps::Add(A, B), Y);
    D = TOps::template Rotate<8>(TOps::Xor(D, A));
    C = TOps::Add(C, D);
    B = TOps::template Rotate<7>(TOps::Xor(B, C));
  }

  template <int R> SUMTIDE_BLAKE3_INLINE static void Round(V (&S)[16], const V (&M)[16]) {
    constexpr std::array<std::uint8_t, 16> W = Schedule[R];
    Mix(S[0], S[4], S[8], S[12], M[W[0]], M[W[1]]);
    Mix(S[1], S[5], S[9], S[13], M[W[2]], M[W[3]]);
    Mix(S[2], S[6], S[10], S[14], M[W[4]], M[W[5]]);
    Mix(S[3], S[7], S[11], S[15], M[W[6]], M[W[7]]);
    Mix(S[0], S[5], S[10], S[15], M[W[8]], M[W[9]]);
    Mix(S[1], S[6], S[11], S[12], M[W[10]], M[W[11]]);
    Mix(S[2], S[7], S[8], S[13], M[W[12]], M[W[13]]);
    Mix(S[3], S[4], S[9], S[14], M[W[14]], M[W[15]]);
  }

  template <int... R>
  SUMTIDE_BLAKE3_INLINE static void Rounds(V (&S)[16], const V (&M)[16],
                                           std::integer_sequence<int, R...>) {
    (Round<R>(S, M), ...);
  }

  // Lanes inputs from Work.Inputs + First, their counters from Counter. Next: the inputs of the
  // group that follows, or null. Each block step asks memory for the same block of every next
  // input, so that group starts with its bytes at hand: without it, every lane's first blocks miss
  // at once and the requests queue behind each other.
  SUMTIDE_BLAKE3_INLINE static void Group(const TManyInputs& Work, std::size_t First,
                                          std::uint64_t Counter, const std::uint8_t* const* Next) {
    V H[8];
    for (int I = 0; I < 8; ++I)
      H[I] = TOps::Set(Work.Key[I]);
    alignas(64) std::uint32_t Low[Lanes], High[Lanes];
    for (std::size_t L = 0; L < Lanes; ++L) {
      const std::uint64_t Mine = Counter + (Work.IncrementCounter ? L : 0);
      Low[L] = static_cast<std::uint32_t>(Mine);
      High[L] = static_cast<std::uint32_t>(Mine >> 32);
    }
    const V CounterLow = TOps::Load(Low), CounterHigh = TOps::Load(High);
    const V Length = TOps::Set(64);
    const std::uint8_t* const* Inputs = Work.Inputs + First;
    for (std::size_t Block = 0; Block < Work.Blocks; ++Block) {
      std::uint32_t Flags = Work.Flags;
      if (Block == 0)
        Flags |= Work.FirstFlags;
      if (Block + 1 == Work.Blocks)
        Flags |= Work.LastFlags;
      V M[16];
      TOps::LoadBlocks(Inputs, 64 * Block, M);
      if (Next)
        for (std::size_t L = 0; L < Lanes; ++L)
          __builtin_prefetch(Next[L] + 64 * Block);
      Compress(H, M, CounterLow, CounterHigh, Length, TOps::Set(Flags));
    }
    // Word I of every lane, then each lane's eight words together.
    alignas(64) std::uint32_t Words[8][Lanes];
    for (int I = 0; I < 8; ++I)
      TOps::Store(Words[I], H[I]);
    std::uint8_t* Out = Work.Out + 32 * First;
    for (std::size_t L = 0; L < Lanes; ++L)
      for (int I = 0; I < 8; ++I)
        std::memcpy(Out + 32 * L + 4 * I, &Words[I][L], 4);
  }

  // Every whole group of lanes here. Of the inputs left, more than half a group also take a pass
  // here, the unused lanes hashing the last input again and their output dropped (a pass costs
  // about what a pass of half as many lanes does); fewer go to Narrower (a function for fewer
  // lanes, which this processor runs too).
  SUMTIDE_BLAKE3_INLINE static void Many(const TManyInputs& Work, TMany Narrower) {
    std::size_t First = 0;
    for (; First + Lanes <= Work.Count; First += Lanes)
      Group(Work, First, Work.Counter + (Work.IncrementCounter ? First : 0),
            First + 2 * Lanes <= Work.Count ? Work.Inputs + First + Lanes : nullptr);
    const std::size_t Left = Work.Count - First;
    if (Left == 0)
      return;
    TManyInputs Rest = Work;
    Rest.Inputs += First;
    Rest.Count = Left;
    Rest.Counter += Work.IncrementCounter ? First : 0;
    Rest.Out += 32 * First;
    if (2 * Left <= Lanes) {
      Narrower(Rest);
      return;
    }
    const std::uint8_t* Inputs[Lanes];
    for (std::size_t L = 0; L < Lanes; ++L)
      Inputs[L] = Rest.Inputs[std::min(L, Left - 1)];
    alignas(64) std::uint8_t Out[32 * Lanes];
    TManyInputs Padded = Rest;
    Padded.Inputs = Inputs;
    Padded.Count = Lanes;
    Padded.Out = Out;
    Group(Padded, 0, Padded.Counter, nullptr);
    std::memcpy(Rest.Out, Out, 32 * Left);
    SecureZero(Out, sizeof Out);
  }

  // One compression of every lane, H the chaining values before and after.
  SUMTIDE_BLAKE3_INLINE static void Compress(V (&H)[8], const V (&M)[16], V CounterLow,
                                             V CounterHigh, V Length, V Flags) {
    V S[16] = {H[0],
               H[1],
               H[2],
               H[3],
               H[4],
               H[5],
               H[6],
               H[7],
               TOps::Set(Initial[0]),
               TOps::Set(Initial[1]),
               TOps::Set(Initial[2]),
               TOps::Set(Initial[3]),
               CounterLow,
               CounterHigh,
               Length,
               Flags};
    Rounds(S, M, std::make_integer_sequence<int, Blake3Internal::Rounds>{});
    for (int I = 0; I < 8; ++I)
      H[I] = TOps::Xor(S[I], S[I + 8]);
  }

  // The most inputs of a mixed call dealt to the lanes at once.
  static constexpr std::size_t Window = 16 * Lanes;

  // The inputs First to First + Count - 1 of a mixed call (Count at most Window), dealt to the
  // lanes back to back: each, in the order given, to the lane with the fewest blocks so far, so
  // that a lane whose input ends takes its next one at the following block while the others go
  // on. A block where some lane starts or ends an input has each lane's counter, flags and
  // length set apart; the blocks between, where every lane is inside an input, run as the
  // uniform function's do. A lane with nothing left hashes zeros, and its output is dropped.
  SUMTIDE_BLAKE3_INLINE static void Packed(const TMixedInputs& Work, std::size_t First,
                                           std::size_t Count) {
    constexpr std::size_t None = ~std::size_t{0};
    alignas(64) static constexpr std::uint8_t Idle[ChunkBytes] = {};
    // The lane with the fewest blocks is the least of the words Load << 8 | Lane: a minimum the
    // compiler takes over all lanes at once.
    std::size_t Next[Window], Head[Lanes], Tail[Lanes];
    std::uint32_t Loads[Lanes];
    for (std::size_t L = 0; L < Lanes; ++L) {
      Head[L] = None;
      Loads[L] = static_cast<std::uint32_t>(L);
    }
    for (std::size_t I = 0; I < Count; ++I) {
      std::uint32_t Least = Loads[0];
      for (std::size_t L = 1; L < Lanes; ++L)
        Least = std::min(Least, Loads[L]);
      const std::size_t Lane = Least & 0xff;
      Loads[Lane] += static_cast<std::uint32_t>(Work.Blocks[First + I]) << 8;
      Next[I] = None;
      (Head[Lane] == None ? Head[Lane] : Next[Tail[Lane]]) = I;
      Tail[Lane] = I;
    }

    // Per lane: its input (an index into the call's arrays, None when it has no more), the block
    // it is at, its input's last block.
    std::size_t Input[Lanes], Block[Lanes], Last[Lanes];
    alignas(64) std::uint32_t Low[Lanes] = {}, High[Lanes] = {}, Length[Lanes], Flags[Lanes];
    alignas(64) std::uint32_t Words[8][Lanes];
    const auto Begin = [&](std::size_t L, std::size_t Dealt) {
      Input[L] = Dealt == None ? None : First + Dealt;
      Block[L] = 0;
      if (Dealt == None)
        return;
      Last[L] = Work.Blocks[Input[L]] - 1u;
      const std::uint64_t Counter = Work.Counters[Input[L]];
      Low[L] = static_cast<std::uint32_t>(Counter);
      High[L] = static_cast<std::uint32_t>(Counter >> 32);
    };
    for (std::size_t L = 0; L < Lanes; ++L)
      Begin(L, Head[L]);
    V H[8];
    for (int I = 0; I < 8; ++I)
      H[I] = TOps::Set(Work.Key[I]);
    const std::uint8_t* Read[Lanes];
    for (;;) {
      // A block where lanes may start or end their inputs.
      std::size_t Ending = 0, Plain = None;
      bool Busy = false;
      for (std::size_t L = 0; L < Lanes; ++L) {
        Flags[L] = Work.Flags;
        Length[L] = 64;
        if (Input[L] == None) {
          Read[L] = Idle;
          continue;
        }
        Busy = true;
        const std::size_t At = Input[L];
        Read[L] = Work.Inputs[At] + 64 * Block[L];
        if (Block[L] == 0)
          Flags[L] |= Work.FirstFlags[At];
        if (Block[L] == Last[L]) {
          Flags[L] |= Work.LastFlags[At];
          Length[L] = Work.LastLengths[At];
          Ending |= std::size_t{1} << L;
        } else {
          Plain = std::min(Plain, Last[L] - Block[L] - 1);
        }
      }
      if (!Busy)
        break;
      V M[16];
      TOps::LoadBlocks(Read, 0, M);
      const V CounterLow = TOps::Load(Low), CounterHigh = TOps::Load(High);
      Compress(H, M, CounterLow, CounterHigh, TOps::Load(Length), TOps::Load(Flags));
      if (Ending != 0) {
        // The chaining values of the inputs that end go out; their lanes start their next ones
        // from the key.
        for (int I = 0; I < 8; ++I)
          TOps::Store(Words[I], H[I]);
        for (std::size_t L = 0; L < Lanes; ++L) {
          if (Input[L] == None)
            continue;
          if ((Ending >> L & 1) == 0) {
            ++Block[L];
            continue;
          }
          std::uint8_t* Out = Work.Out + 32 * Input[L];
          for (int I = 0; I < 8; ++I) {
            std::memcpy(Out + 4 * I, &Words[I][L], 4);
            Words[I][L] = Work.Key[I];
          }
          Begin(L, Next[Input[L] - First]);
        }
        for (int I = 0; I < 8; ++I)
          H[I] = TOps::Load(Words[I]);
        continue;
      }
      // Blocks where every lane is inside its input: the same flags and length for all.
      const V PlainFlags = TOps::Set(Work.Flags), Whole = TOps::Set(64);
      for (std::size_t K = 1; K <= Plain; ++K) {
        TOps::LoadBlocks(Read, 64 * K, M);
        Compress(H, M, CounterLow, CounterHigh, Whole, PlainFlags);
      }
      for (std::size_t L = 0; L < Lanes; ++L)
        Block[L] += 1 + Plain;
    }
    SecureZero(Words, sizeof Words);
  }

  // Whole windows of inputs dealt to the lanes, and a rest of more than half the lanes; a rest
  // of fewer goes to Narrower (a function for fewer lanes, which this processor runs too), as
  // does a call of fewer. Inputs of one length are dealt a group of Lanes at a time, the lanes
  // in step; the rest's lanes then idle while the group's run, as in Many.
  SUMTIDE_BLAKE3_INLINE static void Mixed(const TMixedInputs& Work, TMixed Narrower) {
    bool Uniform = true;
    for (std::size_t I = 1; I < Work.Count && Uniform; ++I)
      Uniform = Work.Blocks[I] == Work.Blocks[0];
    const std::size_t Step = Uniform ? Lanes : Window;
    std::size_t First = 0;
    for (; First + Step <= Work.Count; First += Step)
      Packed(Work, First, Step);
    const std::size_t Left = Work.Count - First;
    if (Left == 0)
      return;
    if (2 * Left > Lanes) {
      Packed(Work, First, Left);
      return;
    }
    TMixedInputs Rest = Work;
    Rest.Inputs += First;
    Rest.Count = Left;
    Rest.Counters += First;
    Rest.Blocks += First;
    Rest.LastLengths += First;
    Rest.FirstFlags += First;
    Rest.LastFlags += First;
    Rest.Out += 32 * First;
    Narrower(Rest);
  }
};

#undef SUMTIDE_BLAKE3_INLINE

} // namespace
} // namespace Sumtide::Blake3Internal
