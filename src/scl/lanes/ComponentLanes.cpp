/*
 * Hashes many messages at once with one hash component per lane, each lane moving from Free
 * through Open to Done and back. Start needs a Free lane, Feed and End an Open one, and TakeDigest
 * a Done one; Expect throws ESCL_hash on a wrong condition or a lane past MaxLanes. The hashing
 * itself happens during Feed. End finalizes into the lane's slice of FDigests, and TakeDigest
 * copies that slice out, wipes it and frees the lane.
 */
#include "scl/lanes/ComponentLanes.h"

#include "rtl/SecureWipe.h"
#include "scl/lanes/ManyWays.h"

#include <algorithm>
#include <string>

namespace Sumtide {

// FDigests gives each lane a slice of Kind.DigestBytes; each lane's component comes from NewHash,
// so it hashes to Kind's size.
TComponentLanes::TComponentLanes(const TDigestKind& Kind)
    : FKind(Kind), FDigests(MaxLanes * Kind.DigestBytes) {
  for (auto& Hash : FHashes)
    Hash = NewHash(Kind);
}

std::unique_ptr<IDigestLanes> NewComponentLanes(const TDigestKind& Kind) {
  return std::make_unique<TComponentLanes>(Kind);
}

TComponentLanes::~TComponentLanes() {
  SecureZero(FDigests.data(), FDigests.size());
}

// Bit L is set for each lane L in Condition: lanes 0 and 2 Open give 0b101.
IDigestLanes::TLaneMask TComponentLanes::Mask(TCondition Condition) const {
  TLaneMask Lanes = 0;
  for (std::size_t L = 0; L < MaxLanes; ++L)
    if (FConditions[L] == Condition)
      Lanes |= TLaneMask{1} << L;
  return Lanes;
}

void TComponentLanes::Expect(std::size_t Lane, TCondition Condition, const char* What) const {
  if (Lane >= MaxLanes || FConditions[Lane] != Condition)
    throw ESCL_hash(std::string(FKind.Tag) + " lane " + std::to_string(Lane) + " " + What);
}

void TComponentLanes::Start(std::size_t Lane) {
  Expect(Lane, TCondition::Free, "is not free");
  FHashes[Lane]->Init();
  FConditions[Lane] = TCondition::Open;
}

void TComponentLanes::Feed(std::size_t Lane, std::span<const std::uint8_t> Piece) {
  Expect(Lane, TCondition::Open, "is not hungry");
  // Update takes a 32-bit length.
  constexpr std::size_t Most = std::size_t{1} << 30;
  while (!Piece.empty()) {
    const std::size_t Length = std::min(Piece.size(), Most);
    FHashes[Lane]->Update(Piece.data(), static_cast<std::uint32_t>(Length));
    Piece = Piece.subspan(Length);
  }
}

void TComponentLanes::End(std::size_t Lane) {
  Expect(Lane, TCondition::Open, "is not hungry");
  FHashes[Lane]->Final(LaneDigest(Lane));
  FConditions[Lane] = TCondition::Done;
}

void TComponentLanes::TakeDigest(std::size_t Lane, std::span<std::uint8_t> Digest) {
  Expect(Lane, TCondition::Done, "is not done");
  // The size is checked before anything is copied, so a refused call leaves the lane Done with its
  // digest kept.
  if (Digest.size() != FKind.DigestBytes)
    throw ESCL_hash(std::string(FKind.Tag) + " digests are " + std::to_string(FKind.DigestBytes) +
                    " bytes long");
  std::copy_n(LaneDigest(Lane), Digest.size(), Digest.begin());
  SecureZero(LaneDigest(Lane), FKind.DigestBytes);
  FConditions[Lane] = TCondition::Free;
}

// Drop takes a lane in any condition and burns its component's state.
void TComponentLanes::Drop(std::size_t Lane) {
  if (Lane >= MaxLanes)
    throw ESCL_hash(std::string(FKind.Tag) + " lane " + std::to_string(Lane) + " does not exist");
  FHashes[Lane]->Burn();
  SecureZero(LaneDigest(Lane), FKind.DigestBytes);
  FConditions[Lane] = TCondition::Free;
}

} // namespace Sumtide
