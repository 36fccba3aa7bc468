#pragma once

// BLAKE3 over many messages at once, one per lane, for programs that hash many files: the chunks
// of every lane, and the parents that have both children, go through the mixed many-input
// function together (Blake3Kernels.h), so that sixteen small files fill vector passes that each
// alone would leave mostly idle; a lane with a long piece hashes its run of whole chunks on the
// uniform function, as the component does. The 32-byte digest of an unkeyed hash only.
//
// The contract is IDigestLanes' (THashLanes' in HashLanes.h): a lane goes Free -> Start ->
// Feed/End -> Run -> Done -> TakeDigest -> Free. A piece that fits in the lane's part chunk is
// copied at once, and the lane stays hungry; a longer one is held, and must stay valid until Run
// has hashed it, which it does completely: after Run every lane is free, hungry or done.
//
// Per lane: the chunk counter, the part chunk carried between pieces (a whole one too, until a
// byte follows it, since the last chunk is hashed otherwise), and the nodes: the chaining values
// of the whole subtrees before, largest first, then those of the chunks of the pass just made.
// Neighbouring nodes of one size are merged into their parent in passes across the lanes; at the
// end the last chunk's node is folded into the others from the right, the last parent the root.

#include "scl/blake3/Blake3Constants.h"
#include "scl/blake3/Blake3Kernels.h"
#include "scl/lanes/DigestLanes.h"
#include "scl/lanes/ManyWays.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Sumtide::Blake3Internal {

class TBlake3Lanes final : public IDigestLanes {
public:
  // With the mixed many-input function this process chose by timing.
  TBlake3Lanes();
  // With the row MixedRow of MixedCandidates(), or the portable one where this processor cannot run
  // it (or there is no such row).
  explicit TBlake3Lanes(std::size_t MixedRow);
  // Wipes every lane's nodes and carried bytes.
  ~TBlake3Lanes() override;
  TBlake3Lanes(const TBlake3Lanes&) = delete;
  TBlake3Lanes& operator=(const TBlake3Lanes&) = delete;

  std::size_t LaneCount() const override { return Lanes; }
  TLaneMask FreeLanes() const override;
  TLaneMask HungryLanes() const override;
  TLaneMask DoneLanes() const override;
  void Start(std::size_t Lane) override;
  void Feed(std::size_t Lane, std::span<const std::uint8_t> Piece) override;
  void End(std::size_t Lane) override;
  void Run() override;
  void TakeDigest(std::size_t Lane, std::span<std::uint8_t> Digest) override;
  void Drop(std::size_t Lane) override;

  static constexpr std::size_t Lanes = MaxLanes;
  static constexpr std::size_t DigestBytes = 32;

private:
  enum class TCondition : std::uint8_t { Free, Open, Ended, Done };

  // The most chunks a lane gives one pass, and the most nodes it holds: a subtree of each size
  // below 2^64 chunks, a pass's chunks and its last chunk.
  static constexpr std::size_t MaxPassChunks = 64;
  static constexpr std::size_t MaxNodes = 64 + MaxPassChunks + 1;
  static constexpr std::size_t MaxJobs = Lanes * (MaxPassChunks + 1);
  // A lane's whole chunks go to the uniform many-input function by themselves from this many on:
  // as many as its widest row hashes at once.
  static constexpr std::size_t RunFrom = 16;
  // A node's level that marks it merged into its left neighbour, until the lane's nodes close up.
  static constexpr std::uint8_t Merged = 0xff;

  struct TLane {
    TCondition Condition = TCondition::Free;
    const std::uint8_t* Piece = nullptr; // what is left of the piece held
    std::size_t PieceLeft = 0;
    std::uint64_t Chunks = 0; // the chunks whose nodes are made or in the pass being made
    std::size_t Carried = 0;  // bytes at the start of the lane's part chunk
    std::size_t Nodes = 0;    // at the start of the lane's nodes
    bool LastIn = false;      // the last node is the last chunk's, to be folded in
    bool CarriedInPass = false;
    // The bytes written since the lane was last wiped: of its part chunk, its last chunk, its
    // nodes.
    std::size_t CarriedDirty = 0;
    std::size_t LastDirty = 0;
    std::size_t NodesDirty = 0;
  };

  // Inputs of the mixed function, each with where its chaining value goes.
  template <std::size_t N> struct TJobs {
    std::size_t Count = 0;
    std::array<const std::uint8_t*, N> Inputs;
    std::array<std::uint64_t, N> Counters;
    std::array<std::uint8_t, N> Blocks, LastLengths, FirstFlags, LastFlags;
    std::array<std::uint8_t*, N> Destinations;
  };

  // Whole chunks of one lane, one after the other in its piece, hashed by the uniform function
  // (Many) into the lane's nodes from Out on.
  struct TRun {
    const std::uint8_t* First;
    std::uint64_t Counter;
    std::size_t Chunks;
    std::uint8_t* Out;
  };

  void CheckLane(std::size_t Lane) const;
  [[noreturn]] void Misuse(std::size_t Lane, const char* What) const;
  TLaneMask Mask(TCondition Condition) const;
  bool HasChunkWork(const TLane& L) const;
  // Adds the lane's whole chunks, and its last one once it has no other, to FPass (whole chunks)
  // or FShorter (a last chunk of fewer blocks).
  void GatherChunks(std::size_t Lane);
  template <std::size_t N>
  void AddChunk(TJobs<N>& To, std::size_t Lane, const std::uint8_t* Input, std::size_t Bytes,
                bool Last);
  // Hashes what FPass holds and writes each chaining value where it goes.
  void HashPass();
  // After a chunk pass: a lane's part chunk emptied by it, the rest of a piece carried.
  void AfterChunks(std::size_t Lane);
  // Parents: passes until no lane has two neighbouring nodes to merge or a last node to fold.
  void MergeNodes();
  std::uint8_t* Node(std::size_t Lane, std::size_t Index) { return FNodes[Lane][Index].data(); }
  void Wipe(std::size_t Lane);

  TMixed FMixed;
  std::array<TLane, Lanes> FLanes{};
  alignas(64) std::uint8_t FCarried[Lanes][ChunkBytes];
  alignas(64) std::uint8_t FLast[Lanes][ChunkBytes];
  alignas(64) std::array<std::array<std::uint8_t, CvBytes>, MaxNodes> FNodes[Lanes];
  std::uint8_t FLevels[Lanes][MaxNodes];
  std::uint8_t FDigests[Lanes][DigestBytes];
  TJobs<MaxJobs> FPass;
  TJobs<Lanes> FShorter;
  std::array<TRun, Lanes> FRuns;
  std::size_t FRunCount = 0;
  alignas(64) std::array<std::uint8_t, MaxJobs * CvBytes> FOut;
};

// The lane set above, behind the interface, for the catalogue; Kind is BLAKE3's own.
std::unique_ptr<IDigestLanes> NewBlake3Lanes(const TDigestKind& Kind);

// How BLAKE3 hashes many messages in this process: "streams" (a component per lane) or "lanes"
// (the set above), forced by Variable (SUMTIDE_BLAKE3_MANY), else by timing both over small
// messages, which is what lanes are for.
TManyWay ChooseBlake3Many(const char* Variable);

} // namespace Sumtide::Blake3Internal
