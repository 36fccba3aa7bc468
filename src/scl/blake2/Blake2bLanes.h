#pragma once

// BLAKE2b with its default size (a 64-byte digest, no key) of several messages at once, one per
// lane of a lane kernel (Blake2Kernels.h), behind the interface programs drive (DigestLanes.h),
// with the contract of THashLanes (HashLanes.h). Private to the library.
//
// BLAKE2b marks the last block of a message, so a lane holds back the last block it has until a
// byte follows it or the message ends: whole blocks of a piece are hashed where they lie but for
// the piece's last one, which is copied into the lane with any bytes that do not make a block.
// A piece has to stay valid and unchanged until its lane is hungry again, or done. A call in a
// condition that does not allow it, or for a lane beyond LaneCount(), raises ESCL_hash and changes
// nothing.

#include "scl/blake2/Blake2Kernels.h"
#include "scl/lanes/DigestLanes.h"
#include "scl/lanes/ManyWays.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Sumtide::Blake2Internal {

class TBlake2bLanes final : public IDigestLanes {
public:
  static constexpr std::size_t DigestBytes = 64;

  // With the lane kernel this process chose by timing.
  TBlake2bLanes();
  // With the lane kernel of row Kernel, or with the portable one where this processor cannot run
  // it (or there is no such row).
  explicit TBlake2bLanes(std::size_t Kernel);
  // Wipes every lane's chain, counter and carried bytes.
  ~TBlake2bLanes() override;
  TBlake2bLanes(const TBlake2bLanes&) = delete;
  TBlake2bLanes& operator=(const TBlake2bLanes&) = delete;

  std::size_t Kernel() const { return FKernel; }
  std::size_t LaneCount() const override { return FLaneCount; }
  TLaneMask FreeLanes() const override;
  TLaneMask HungryLanes() const override;
  TLaneMask DoneLanes() const override;
  // A message with a block to hash: Run takes it further.
  TLaneMask RunnableLanes() const;

  void Start(std::size_t Lane) override;
  void Feed(std::size_t Lane, std::span<const std::uint8_t> Piece) override;
  void End(std::size_t Lane) override;
  // Hashes the blocks every runnable lane holds, in one kernel call after another, for as long as
  // all of them have blocks left; it returns once one of them is hungry or done.
  void Run() override;
  void TakeDigest(std::size_t Lane, std::span<std::uint8_t> Digest) override;
  void Drop(std::size_t Lane) override;

private:
  enum class TCondition : std::uint8_t { Free, Open, Ended, Done };
  // Where the blocks a lane has ready come from: its piece, or its own buffer (a block that bytes
  // followed, or the message's final block).
  enum class TSource : std::uint8_t { None, Piece, Carried, Final };

  struct TLane {
    TCondition Condition = TCondition::Free;
    TSource Source = TSource::None;
    const std::uint8_t* Ready = nullptr; // the next block for the kernel
    std::size_t ReadyBlocks = 0;
    const std::uint8_t* Piece = nullptr; // what is left of the piece after the ready blocks
    std::size_t PieceLeft = 0;
    std::size_t Carried = 0; // bytes at the start of the lane's buffer, up to a whole block
  };

  void CheckLane(std::size_t Lane) const;
  [[noreturn]] static void Misuse(std::size_t Lane, const char* What);
  // Makes blocks ready for a lane that has none, from what it holds, or finds it hungry.
  void Settle(std::size_t Lane);
  // The lane's chain and counter on the one-message block function: one lane alone runs faster so.
  void RunAlone(std::size_t Lane, std::size_t Count);
  void Wipe(std::size_t Lane);

  std::size_t FKernel;
  TLaneBlocks FBlocks;
  std::size_t FLaneCount;
  TBlake2bLaneState FState{};
  std::array<TLane, Blake2bMaxLanes> FLanes{};
  alignas(64) std::uint8_t FBuffer[Blake2bMaxLanes][128] = {};
};

// How many messages sumtide-sum hashes at once with the default size (DigestCatalogue.h):
// "streams", one TSCL_blake2b per lane, or "lanes", TBlake2bLanes. Variable forces one by its
// name; otherwise the same blocks are timed both ways, one message after another on the block
// function in use and all lanes busy on the lane kernel in use, and the lanes are chosen only
// where they hash at least a fifth more (as for the other digests' lanes).
TManyWay ChooseBlake2bMany(const char* Variable);

} // namespace Sumtide::Blake2Internal
