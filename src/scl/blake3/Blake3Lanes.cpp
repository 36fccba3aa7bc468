// TBlake3Lanes: the chunks of every lane gathered into passes of the mixed many-input function,
// then their parents, a level of every lane's nodes a pass, until each lane is hungry or done.

#include "scl/blake3/Blake3Lanes.h"

#include "rtl/SecureWipe.h"
#include "scl/SCLcrypt.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Sumtide::Blake3Internal {

namespace {

std::size_t BlockEnd(std::size_t Bytes) {
  return std::max<std::size_t>(BlockBytes, (Bytes + BlockBytes - 1) / BlockBytes * BlockBytes);
}

} // namespace

TBlake3Lanes::TBlake3Lanes() : TBlake3Lanes(MixedInUse()) {}

TBlake3Lanes::TBlake3Lanes(std::size_t MixedRow)
    : FMixed(MixedRow < MixedCandidates().size() && MixedCandidates()[MixedRow].Runs()
                 ? MixedCandidates()[MixedRow].Function
                 : MixedPortable) {}

TBlake3Lanes::~TBlake3Lanes() {
  SecureZero(FCarried, sizeof FCarried);
  SecureZero(FLast, sizeof FLast);
  SecureZero(FNodes, sizeof FNodes);
  SecureZero(FDigests, sizeof FDigests);
  SecureZero(FOut.data(), FOut.size());
}

[[noreturn]] void TBlake3Lanes::Misuse(std::size_t Lane, const char* What) const {
  throw ESCL_hash("BLAKE3 lane " + std::to_string(Lane) + " " + What);
}

void TBlake3Lanes::CheckLane(std::size_t Lane) const {
  if (Lane >= Lanes)
    Misuse(Lane, "does not exist");
}

TBlake3Lanes::TLaneMask TBlake3Lanes::Mask(TCondition Condition) const {
  TLaneMask Mask = 0;
  for (std::size_t L = 0; L < Lanes; ++L)
    if (FLanes[L].Condition == Condition)
      Mask |= TLaneMask{1} << L;
  return Mask;
}

TBlake3Lanes::TLaneMask TBlake3Lanes::FreeLanes() const {
  return Mask(TCondition::Free);
}

TBlake3Lanes::TLaneMask TBlake3Lanes::HungryLanes() const {
  TLaneMask Mask = 0;
  for (std::size_t L = 0; L < Lanes; ++L)
    if (FLanes[L].Condition == TCondition::Open && FLanes[L].PieceLeft == 0)
      Mask |= TLaneMask{1} << L;
  return Mask;
}

TBlake3Lanes::TLaneMask TBlake3Lanes::DoneLanes() const {
  return Mask(TCondition::Done);
}

void TBlake3Lanes::Start(std::size_t Lane) {
  CheckLane(Lane);
  if (FLanes[Lane].Condition != TCondition::Free)
    Misuse(Lane, "is not free");
  FLanes[Lane] = TLane{};
  FLanes[Lane].Condition = TCondition::Open;
}

void TBlake3Lanes::Feed(std::size_t Lane, std::span<const std::uint8_t> Piece) {
  CheckLane(Lane);
  TLane& L = FLanes[Lane];
  if (L.Condition != TCondition::Open || L.PieceLeft > 0)
    Misuse(Lane, "is not hungry");
  if (Piece.empty())
    return;
  // What still fits in the part chunk is carried at once: a chunk is hashed only once a byte
  // after it is known.
  if (L.Carried + Piece.size() <= ChunkBytes) {
    std::memcpy(FCarried[Lane] + L.Carried, Piece.data(), Piece.size());
    L.Carried += Piece.size();
    L.CarriedDirty = std::max(L.CarriedDirty, L.Carried);
    return;
  }
  L.Piece = Piece.data();
  L.PieceLeft = Piece.size();
}

void TBlake3Lanes::End(std::size_t Lane) {
  CheckLane(Lane);
  if (FLanes[Lane].Condition != TCondition::Open)
    Misuse(Lane, "holds no open message");
  FLanes[Lane].Condition = TCondition::Ended;
}

bool TBlake3Lanes::HasChunkWork(const TLane& L) const {
  return (L.Condition == TCondition::Open && L.PieceLeft > 0) ||
         (L.Condition == TCondition::Ended && !L.LastIn);
}

template <std::size_t N>
void TBlake3Lanes::AddChunk(TJobs<N>& To, std::size_t Lane, const std::uint8_t* Input,
                            std::size_t Bytes, bool Last) {
  TLane& L = FLanes[Lane];
  const std::size_t Blocks = BlockEnd(Bytes) / BlockBytes;
  const std::uint64_t Counter = L.Chunks++;
  // A message of one chunk: that chunk is the root, and its chaining value the digest.
  const bool Root = Last && Counter == 0;
  std::uint8_t* Destination = FDigests[Lane];
  if (Root) {
    L.Condition = TCondition::Done;
  } else {
    Destination = Node(Lane, L.Nodes);
    FLevels[Lane][L.Nodes++] = 0;
    L.NodesDirty = std::max(L.NodesDirty, L.Nodes);
    L.LastIn = Last;
  }
  const std::size_t I = To.Count++;
  To.Inputs[I] = Input;
  To.Counters[I] = Counter;
  To.Blocks[I] = static_cast<std::uint8_t>(Blocks);
  To.LastLengths[I] = static_cast<std::uint8_t>(Bytes - (Blocks - 1) * BlockBytes);
  To.FirstFlags[I] = ChunkStart;
  To.LastFlags[I] = static_cast<std::uint8_t>(ChunkEnd | (Root ? Blake3Internal::Root : 0));
  To.Destinations[I] = Destination;
}

void TBlake3Lanes::GatherChunks(std::size_t Lane) {
  TLane& L = FLanes[Lane];
  std::size_t Budget = MaxPassChunks;
  if (L.PieceLeft > 0) {
    if (L.Carried > 0 && L.Carried < ChunkBytes) {
      const std::size_t Take = std::min(ChunkBytes - L.Carried, L.PieceLeft);
      std::memcpy(FCarried[Lane] + L.Carried, L.Piece, Take);
      L.Carried += Take;
      L.CarriedDirty = std::max(L.CarriedDirty, L.Carried);
      L.Piece += Take;
      L.PieceLeft -= Take;
    }
    if (L.Carried == ChunkBytes && L.PieceLeft > 0) {
      AddChunk(FPass, Lane, FCarried[Lane], ChunkBytes, false);
      L.CarriedInPass = true;
      --Budget;
    }
    // Whole chunks where they lie, a byte at least kept back. Enough of them to fill the
    // widest pass go to the uniform function as one run, whose lanes stay in step.
    const std::size_t Whole =
        L.PieceLeft > 0 ? std::min((L.PieceLeft - 1) / ChunkBytes, Budget) : 0;
    if (Whole >= RunFrom) {
      FRuns[FRunCount++] = {L.Piece, L.Chunks, Whole, Node(Lane, L.Nodes)};
      std::fill_n(FLevels[Lane] + L.Nodes, Whole, std::uint8_t{0});
      L.Chunks += Whole;
      L.Nodes += Whole;
      L.NodesDirty = std::max(L.NodesDirty, L.Nodes);
      L.Piece += Whole * ChunkBytes;
      L.PieceLeft -= Whole * ChunkBytes;
    }
    for (std::size_t C = 0; C < Whole && Whole < RunFrom; ++C) {
      AddChunk(FPass, Lane, L.Piece, ChunkBytes, false);
      L.Piece += ChunkBytes;
      L.PieceLeft -= ChunkBytes;
    }
  }
  if (L.Condition != TCondition::Ended || L.PieceLeft > ChunkBytes)
    return;
  // The last chunk: the piece's rest, where it lies if whole; else copied, or the part chunk
  // carried, with zeros to its block's end.
  if (L.PieceLeft == ChunkBytes) {
    AddChunk(FPass, Lane, L.Piece, ChunkBytes, true);
    L.Piece = nullptr;
    L.PieceLeft = 0;
    return;
  }
  std::uint8_t* Chunk = FCarried[Lane];
  std::size_t* Dirty = &L.CarriedDirty;
  std::size_t Bytes = L.Carried;
  if (L.PieceLeft > 0) {
    std::memcpy(FLast[Lane], L.Piece, L.PieceLeft);
    Chunk = FLast[Lane];
    Dirty = &L.LastDirty;
    Bytes = L.PieceLeft;
    L.Piece = nullptr;
    L.PieceLeft = 0;
  }
  std::memset(Chunk + Bytes, 0, BlockEnd(Bytes) - Bytes);
  *Dirty = std::max(*Dirty, BlockEnd(Bytes));
  if (Bytes == ChunkBytes)
    AddChunk(FPass, Lane, Chunk, Bytes, true);
  else
    AddChunk(FShorter, Lane, Chunk, Bytes, true);
}

void TBlake3Lanes::AfterChunks(std::size_t Lane) {
  TLane& L = FLanes[Lane];
  if (L.CarriedInPass) {
    L.Carried = 0;
    L.CarriedInPass = false;
  }
  if (L.Condition == TCondition::Open && L.PieceLeft > 0 && L.PieceLeft <= ChunkBytes) {
    std::memcpy(FCarried[Lane], L.Piece, L.PieceLeft);
    L.Carried = L.PieceLeft;
    L.CarriedDirty = std::max(L.CarriedDirty, L.Carried);
    L.Piece = nullptr;
    L.PieceLeft = 0;
  }
}

void TBlake3Lanes::HashPass() {
  const auto& P = FPass;
  const TMixedInputs Work{P.Inputs.data(),
                          P.Count,
                          Initial,
                          0,
                          P.Counters.data(),
                          P.Blocks.data(),
                          P.LastLengths.data(),
                          P.FirstFlags.data(),
                          P.LastFlags.data(),
                          FOut.data()};
  FMixed(Work);
  for (std::size_t I = 0; I < P.Count; ++I)
    std::memcpy(P.Destinations[I], FOut.data() + I * CvBytes, CvBytes);
  SecureZero(FOut.data(), P.Count * CvBytes);
}

void TBlake3Lanes::MergeNodes() {
  auto& P = FPass;
  for (;;) {
    P.Count = 0;
    const auto AddParent = [&](std::size_t Lane, std::size_t Left, bool Root) {
      const std::size_t I = P.Count++;
      P.Inputs[I] = Node(Lane, Left);
      P.Counters[I] = 0;
      P.Blocks[I] = 1;
      P.LastLengths[I] = BlockBytes;
      P.FirstFlags[I] = static_cast<std::uint8_t>(Parent | (Root ? Blake3Internal::Root : 0));
      P.LastFlags[I] = 0;
      P.Destinations[I] = Root ? FDigests[Lane] : Node(Lane, Left);
      FLevels[Lane][Left + 1] = Merged;
    };
    for (std::size_t Lane = 0; Lane < Lanes; ++Lane) {
      TLane& L = FLanes[Lane];
      if ((L.Condition != TCondition::Open && L.Condition != TCondition::Ended) || L.Nodes < 2)
        continue;
      // Neighbours of one size, the left one first of its pair where the levels fall: whole
      // subtrees.
      std::uint8_t* Levels = FLevels[Lane];
      const std::size_t Limit = L.Nodes - (L.LastIn ? 1 : 0);
      std::size_t PairedTo = 0; // the node after this pass's last pair
      for (std::size_t N = 0; N + 1 < Limit;) {
        if (Levels[N] != Levels[N + 1]) {
          ++N;
          continue;
        }
        AddParent(Lane, N, false);
        ++Levels[N];
        N += 2;
        PairedTo = N;
      }
      // The last chunk's node folded into its left neighbour, the last of them the root. The
      // levels fall from left to right, so a node left out of this pass's pairs is merged with
      // nothing before it any more: the fold takes it in the same pass.
      if (!L.LastIn || PairedTo > L.Nodes - 2)
        continue;
      const bool Root = L.Nodes == 2;
      AddParent(Lane, L.Nodes - 2, Root);
      if (Root)
        L.Condition = TCondition::Done;
    }
    if (P.Count == 0)
      return;
    HashPass();
    // The merged nodes leave their lanes' rows.
    for (std::size_t Lane = 0; Lane < Lanes; ++Lane) {
      TLane& L = FLanes[Lane];
      std::uint8_t* Levels = FLevels[Lane];
      std::size_t Kept = 0;
      for (std::size_t N = 0; N < L.Nodes; ++N) {
        if (Levels[N] == Merged)
          continue;
        if (Kept != N) {
          FNodes[Lane][Kept] = FNodes[Lane][N];
          Levels[Kept] = Levels[N];
        }
        ++Kept;
      }
      L.Nodes = Kept;
    }
  }
}

void TBlake3Lanes::Run() {
  auto& Shorter = FShorter;
  for (;;) {
    FPass.Count = 0;
    Shorter.Count = 0;
    FRunCount = 0;
    for (std::size_t Lane = 0; Lane < Lanes; ++Lane)
      if (HasChunkWork(FLanes[Lane]))
        GatherChunks(Lane);
    // The shorter last chunks after the whole ones, longest first, so that a vector pass holds
    // chunks of about one length.
    std::array<std::size_t, Lanes> Order;
    for (std::size_t I = 0; I < Shorter.Count; ++I)
      Order[I] = I;
    std::stable_sort(
        Order.begin(), Order.begin() + static_cast<std::ptrdiff_t>(Shorter.Count),
        [&](std::size_t A, std::size_t B) { return Shorter.Blocks[A] > Shorter.Blocks[B]; });
    for (std::size_t K = 0; K < Shorter.Count; ++K) {
      const std::size_t From = Order[K], I = FPass.Count++;
      FPass.Inputs[I] = Shorter.Inputs[From];
      FPass.Counters[I] = Shorter.Counters[From];
      FPass.Blocks[I] = Shorter.Blocks[From];
      FPass.LastLengths[I] = Shorter.LastLengths[From];
      FPass.FirstFlags[I] = Shorter.FirstFlags[From];
      FPass.LastFlags[I] = Shorter.LastFlags[From];
      FPass.Destinations[I] = Shorter.Destinations[From];
    }
    if (FPass.Count == 0 && FRunCount == 0)
      return;
    for (std::size_t R = 0; R < FRunCount; ++R) {
      const TRun& Run = FRuns[R];
      std::array<const std::uint8_t*, MaxPassChunks> Inputs;
      for (std::size_t C = 0; C < Run.Chunks; ++C)
        Inputs[C] = Run.First + C * ChunkBytes;
      Many({Inputs.data(), Run.Chunks, BlocksPerChunk, Initial, Run.Counter, true, 0, ChunkStart,
            ChunkEnd, Run.Out});
    }
    if (FPass.Count > 0)
      HashPass();
    for (std::size_t Lane = 0; Lane < Lanes; ++Lane)
      AfterChunks(Lane);
    MergeNodes();
  }
}

void TBlake3Lanes::TakeDigest(std::size_t Lane, std::span<std::uint8_t> Digest) {
  CheckLane(Lane);
  if (FLanes[Lane].Condition != TCondition::Done)
    Misuse(Lane, "is not done");
  if (Digest.size() != DigestBytes)
    throw ESCL_hash("a lane's digest is " + std::to_string(DigestBytes) + " bytes long");
  std::memcpy(Digest.data(), FDigests[Lane], DigestBytes);
  Wipe(Lane);
}

void TBlake3Lanes::Drop(std::size_t Lane) {
  CheckLane(Lane);
  Wipe(Lane);
}

void TBlake3Lanes::Wipe(std::size_t Lane) {
  TLane& L = FLanes[Lane];
  SecureZero(FCarried[Lane], L.CarriedDirty);
  SecureZero(FLast[Lane], L.LastDirty);
  SecureZero(FNodes[Lane].data(), L.NodesDirty * CvBytes);
  SecureZero(FDigests[Lane], DigestBytes);
  L = TLane{};
}

std::unique_ptr<IDigestLanes> NewBlake3Lanes(const TDigestKind&) {
  return std::make_unique<TBlake3Lanes>();
}

} // namespace Sumtide::Blake3Internal
