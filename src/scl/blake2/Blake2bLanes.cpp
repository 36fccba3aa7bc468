// TBlake2bLanes: BLAKE2b's framing over lanes. A lane's block is compressed only once a byte after
// it is known, so the block a lane holds when its message ends, full or not, gets the final flag.

#include "scl/blake2/Blake2bLanes.h"

#include "rtl/SecureWipe.h"
#include "scl/SCLcrypt.h"
#include "scl/blake2/Blake2bConstants.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>

namespace Sumtide::Blake2Internal {

namespace {

constexpr std::size_t BlockSize = 128;

// The parameter block's first word for a 64-byte digest without key: digest size, key size 0,
// fan-out 1, depth 1. The other words are zero for a sequential hash.
constexpr std::uint64_t DefaultParameters = 0x01010000u | TBlake2bLanes::DigestBytes;

bool RunsRow(std::size_t Kernel) {
  return Kernel < Blake2bLaneCandidates().size() && Blake2bLaneCandidates()[Kernel].Runs();
}

} // namespace

TBlake2bLanes::TBlake2bLanes() : TBlake2bLanes(Blake2bLaneKernelInUse()) {}

TBlake2bLanes::TBlake2bLanes(std::size_t Kernel)
    : FKernel(RunsRow(Kernel) ? Kernel : 0), FBlocks(Blake2bLaneCandidates()[FKernel].Function),
      FLaneCount(Blake2bLaneCandidates()[FKernel].Lanes) {}

TBlake2bLanes::~TBlake2bLanes() {
  SecureZero(&FState, sizeof FState);
  SecureZero(FBuffer, sizeof FBuffer);
  SecureZero(FLanes.data(), sizeof FLanes);
}

IDigestLanes::TLaneMask TBlake2bLanes::FreeLanes() const {
  TLaneMask Mask = 0;
  for (std::size_t L = 0; L < FLaneCount; ++L)
    if (FLanes[L].Condition == TCondition::Free)
      Mask |= TLaneMask{1} << L;
  return Mask;
}

IDigestLanes::TLaneMask TBlake2bLanes::HungryLanes() const {
  TLaneMask Mask = 0;
  for (std::size_t L = 0; L < FLaneCount; ++L)
    if (FLanes[L].Condition == TCondition::Open && FLanes[L].ReadyBlocks == 0)
      Mask |= TLaneMask{1} << L;
  return Mask;
}

IDigestLanes::TLaneMask TBlake2bLanes::DoneLanes() const {
  TLaneMask Mask = 0;
  for (std::size_t L = 0; L < FLaneCount; ++L)
    if (FLanes[L].Condition == TCondition::Done)
      Mask |= TLaneMask{1} << L;
  return Mask;
}

IDigestLanes::TLaneMask TBlake2bLanes::RunnableLanes() const {
  TLaneMask Mask = 0;
  for (std::size_t L = 0; L < FLaneCount; ++L)
    if (FLanes[L].ReadyBlocks > 0)
      Mask |= TLaneMask{1} << L;
  return Mask;
}

void TBlake2bLanes::Misuse(std::size_t Lane, const char* What) {
  throw ESCL_hash("BLAKE2b lane " + std::to_string(Lane) + " " + What);
}

void TBlake2bLanes::CheckLane(std::size_t Lane) const {
  if (Lane >= FLaneCount)
    Misuse(Lane, "does not exist");
}

void TBlake2bLanes::Start(std::size_t Lane) {
  CheckLane(Lane);
  if (FLanes[Lane].Condition != TCondition::Free)
    Misuse(Lane, "is not free");
  FLanes[Lane] = TLane{};
  FLanes[Lane].Condition = TCondition::Open;
  for (std::size_t W = 0; W < 8; ++W)
    FState.Chain[W][Lane] = Blake2bInitial[W];
  FState.Chain[0][Lane] ^= DefaultParameters;
  FState.Counter[0][Lane] = 0;
  FState.Counter[1][Lane] = 0;
}

void TBlake2bLanes::Feed(std::size_t Lane, std::span<const std::uint8_t> Piece) {
  CheckLane(Lane);
  TLane& L = FLanes[Lane];
  if (L.Condition != TCondition::Open || L.ReadyBlocks > 0)
    Misuse(Lane, "is not hungry");
  L.Piece = Piece.data();
  L.PieceLeft = Piece.size();
  Settle(Lane);
}

void TBlake2bLanes::End(std::size_t Lane) {
  CheckLane(Lane);
  TLane& L = FLanes[Lane];
  if (L.Condition != TCondition::Open)
    Misuse(Lane, "holds no open message");
  L.Condition = TCondition::Ended;
  if (L.ReadyBlocks == 0)
    Settle(Lane);
}

void TBlake2bLanes::Settle(std::size_t Lane) {
  TLane& L = FLanes[Lane];
  std::uint8_t* const Buffer = FBuffer[Lane];
  // Carried bytes are topped up to a block first, and the end of a piece that holds no more than a
  // block is carried: it may be the message's last block.
  if (L.Carried > 0 || L.PieceLeft <= BlockSize) {
    const std::size_t Take = std::min(BlockSize - L.Carried, L.PieceLeft);
    if (Take > 0)
      std::memcpy(Buffer + L.Carried, L.Piece, Take);
    L.Carried += Take;
    L.Piece += Take;
    L.PieceLeft -= Take;
    if (L.PieceLeft > 0) {
      // A byte follows the carried block, so it is not the last one.
      L.Source = TSource::Carried;
      L.Ready = Buffer;
      L.ReadyBlocks = 1;
      return;
    }
  } else {
    // Every whole block of the piece where it lies, but the last one, which is carried next.
    L.Source = TSource::Piece;
    L.Ready = L.Piece;
    L.ReadyBlocks = (L.PieceLeft - 1) / BlockSize;
    L.Piece += L.ReadyBlocks * BlockSize;
    L.PieceLeft -= L.ReadyBlocks * BlockSize;
    return;
  }
  // The piece is used up, and what is left of the message is carried.
  L.Source = TSource::None;
  L.Piece = nullptr;
  if (L.Condition == TCondition::Ended) {
    // The final block: what is carried (an empty message has none), then zeros.
    std::memset(Buffer + L.Carried, 0, BlockSize - L.Carried);
    L.Source = TSource::Final;
    L.Ready = Buffer;
    L.ReadyBlocks = 1;
  }
}

void TBlake2bLanes::RunAlone(std::size_t Lane, std::size_t Count) {
  std::uint64_t Chain[8];
  std::uint64_t Counter[2] = {FState.Counter[0][Lane], FState.Counter[1][Lane]};
  for (std::size_t W = 0; W < 8; ++W)
    Chain[W] = FState.Chain[W][Lane];
  const TLane& L = FLanes[Lane];
  Blake2bBlocks(Chain, Counter, L.Ready, Count, static_cast<std::uint32_t>(FState.Step[Lane]),
                L.Source == TSource::Final);
  for (std::size_t W = 0; W < 8; ++W)
    FState.Chain[W][Lane] = Chain[W];
  FState.Counter[0][Lane] = Counter[0];
  FState.Counter[1][Lane] = Counter[1];
  SecureZero(Chain, sizeof Chain);
}

void TBlake2bLanes::Run() {
  const TLaneMask Running = RunnableLanes();
  if (Running == 0)
    return;
  const std::uint8_t* Data[Lanes::MaxLanes] = {};
  do {
    std::size_t Count = std::numeric_limits<std::size_t>::max();
    TLaneMask Last = 0;
    for (std::size_t Lane = 0; Lane < FLaneCount; ++Lane) {
      if ((Running >> Lane & 1) == 0)
        continue;
      const TLane& L = FLanes[Lane];
      Data[Lane] = L.Ready;
      Count = std::min(Count, L.ReadyBlocks);
      const bool Final = L.Source == TSource::Final;
      FState.Step[Lane] = Final ? L.Carried : BlockSize;
      Last |= static_cast<TLaneMask>(Final) << Lane;
    }
    if (std::has_single_bit(Running))
      RunAlone(static_cast<std::size_t>(std::countr_zero(Running)), Count);
    else
      FBlocks(FState, Data, Count, Running, Last);
    for (std::size_t Lane = 0; Lane < FLaneCount; ++Lane) {
      if ((Running >> Lane & 1) == 0)
        continue;
      TLane& L = FLanes[Lane];
      L.Ready += BlockSize * Count;
      L.ReadyBlocks -= Count;
      if (L.ReadyBlocks > 0)
        continue;
      if (L.Source == TSource::Final) {
        L.Condition = TCondition::Done;
        L.Source = TSource::None;
        L.Ready = nullptr;
        L.Carried = 0;
        SecureZero(FBuffer[Lane], sizeof FBuffer[Lane]);
        continue;
      }
      if (L.Source == TSource::Carried)
        L.Carried = 0;
      Settle(Lane);
    }
  } while (RunnableLanes() == Running);
}

void TBlake2bLanes::TakeDigest(std::size_t Lane, std::span<std::uint8_t> Digest) {
  CheckLane(Lane);
  if (FLanes[Lane].Condition != TCondition::Done)
    Misuse(Lane, "is not done");
  if (Digest.size() != DigestBytes)
    throw ESCL_hash("a BLAKE2b lane's digest is " + std::to_string(DigestBytes) + " bytes long");
  for (std::size_t I = 0; I < DigestBytes; ++I)
    Digest[I] = static_cast<std::uint8_t>(FState.Chain[I / 8][Lane] >> (8 * (I % 8)));
  Wipe(Lane);
}

void TBlake2bLanes::Drop(std::size_t Lane) {
  CheckLane(Lane);
  Wipe(Lane);
}

void TBlake2bLanes::Wipe(std::size_t Lane) {
  for (std::size_t W = 0; W < 8; ++W)
    SecureZero(&FState.Chain[W][Lane], sizeof(std::uint64_t));
  SecureZero(&FState.Counter[0][Lane], sizeof(std::uint64_t));
  SecureZero(&FState.Counter[1][Lane], sizeof(std::uint64_t));
  SecureZero(FBuffer[Lane], sizeof FBuffer[Lane]);
  FLanes[Lane] = TLane{};
}

} // namespace Sumtide::Blake2Internal
