// How BLAKE3 hashes many messages in this process: a component per lane, or the lane set that
// shares vector passes among the lanes (Blake3Lanes.h). Forced by SUMTIDE_BLAKE3_MANY, else timed
// once over small messages, where the two differ most: a component hashes a file of a few chunks
// mostly a chunk at a time.

#include "scl/blake3/Blake3Lanes.h"
#include "scl/cpu/FunctionChoice.h"
#include "scl/lanes/DigestCatalogue.h"

#include <bit>
#include <vector>

namespace Sumtide::Blake3Internal {

namespace {

using TNewLanes = std::unique_ptr<IDigestLanes> (*)(const TDigestKind& Kind);

const FunctionChoice::TCandidate<TNewLanes> Ways[] = {
    {"streams", NewComponentLanes, FunctionChoice::Always},
    {"lanes", NewBlake3Lanes, FunctionChoice::Always},
};

// Lanes are taken only where they hash a fifth more, as for the digests with lane kernels: a
// difference smaller than that can turn with the mix of files.
constexpr double LanesMargin = 1.2;

// Messages of every length from none to four chunks, one after the other in one buffer.
class TTimedMessages {
public:
  static constexpr std::size_t Count = 32;

  TTimedMessages() {
    std::size_t Total = 0;
    for (std::size_t I = 0; I < Count; ++I) {
      FLengths[I] = I * 4 * ChunkBytes / (Count - 1);
      Total += FLengths[I];
    }
    FBytes.resize(Total);
    for (std::size_t I = 0; I < Total; ++I)
      FBytes[I] = static_cast<std::uint8_t>(I * 131 + 7);
  }

  double Bytes() const { return static_cast<double>(FBytes.size()); }

  // Each message whole in the next free lane, ended at once, as a program feeds small files.
  void Hash(IDigestLanes& Lanes) const {
    std::size_t Next = 0, Done = 0, At = 0;
    std::uint8_t Digest[TBlake3Lanes::DigestBytes];
    while (Done < Count) {
      for (auto Free = Lanes.FreeLanes(); Free != 0 && Next < Count; Free &= Free - 1) {
        const auto Lane = static_cast<std::size_t>(std::countr_zero(Free));
        Lanes.Start(Lane);
        Lanes.Feed(Lane, {FBytes.data() + At, FLengths[Next]});
        Lanes.End(Lane);
        At += FLengths[Next++];
      }
      Lanes.Run();
      for (auto Finished = Lanes.DoneLanes(); Finished != 0; Finished &= Finished - 1) {
        Lanes.TakeDigest(static_cast<std::size_t>(std::countr_zero(Finished)), Digest);
        ++Done;
      }
    }
  }

private:
  std::size_t FLengths[Count];
  std::vector<std::uint8_t> FBytes;
};

} // namespace

TManyWay ChooseBlake3Many(const char* Variable) {
  using TRow = FunctionChoice::TCandidate<TNewLanes>;
  const std::span<const TRow> Table(Ways);
  const TDigestKind& Kind = *FindDigestKind("blake3");
  const TRow& Chosen =
      Table[FunctionChoice::ChooseRow(Table, FunctionChoice::Forced(Variable), LanesMargin, [&] {
        const TTimedMessages Messages;
        std::vector<std::unique_ptr<IDigestLanes>> Sets;
        for (const TRow& Row : Table)
          Sets.push_back(Row.Function(Kind));
        return FunctionChoice::MeasureRows(Table, Messages.Bytes(), [&](const TRow& Row) {
          IDigestLanes& Lanes = *Sets[static_cast<std::size_t>(&Row - Table.data())];
          const double Start = FunctionChoice::Ticks();
          Messages.Hash(Lanes);
          return FunctionChoice::Ticks() - Start;
        });
      })];
  return {Chosen.Name, Chosen.Function};
}

} // namespace Sumtide::Blake3Internal
