// How sumtide-sum hashes many messages with BLAKE2b (Blake2bLanes.h): one component per lane on the
// block function, or the lane set on the lane kernel, whichever hashes more here.

#include "scl/blake2/Blake2bConstants.h"
#include "scl/blake2/Blake2bLanes.h"
#include "scl/cpu/FunctionChoice.h"

#include <memory>
#include <optional>
#include <vector>

namespace Sumtide::Blake2Internal {

namespace {

// The blocks both ways hash when the choice times them: a message of PerLane blocks for each lane
// of the lane kernel in use.
class TTimedMessages {
public:
  static constexpr std::size_t PerLane = 8;
  static constexpr std::size_t MessageBytes = PerLane * 128;

  TTimedMessages()
      : FKernel(Blake2bLaneCandidates()[Blake2bLaneKernelInUse()]),
        FBytes(FKernel.Lanes * MessageBytes) {
    for (std::size_t I = 0; I < FBytes.size(); ++I)
      FBytes[I] = static_cast<std::uint8_t>(I * 131 + 7);
    for (std::size_t L = 0; L < FKernel.Lanes; ++L) {
      FData[L] = FBytes.data() + L * MessageBytes;
      for (int W = 0; W < 8; ++W)
        FState.Chain[W][L] = Blake2bInitial[W];
      FState.Step[L] = 128;
    }
  }

  std::size_t Lanes() const { return FKernel.Lanes; }

  // One message after the other on the one-message block function.
  static void HashAsStreams(TTimedMessages& Messages) {
    Blake2bBlocks(Messages.FChain, Messages.FCounter, Messages.FBytes.data(),
                  Messages.Lanes() * PerLane, 128, false);
  }
  // All the messages at once, one in each lane, every lane busy.
  static void HashInLanes(TTimedMessages& Messages) {
    const TLaneMask Every = (TLaneMask{1} << Messages.Lanes()) - 1;
    Messages.FKernel.Function(Messages.FState, Messages.FData, PerLane, Every, 0);
  }

private:
  const FunctionChoice::TCandidate<TLaneBlocks>& FKernel;
  std::vector<std::uint8_t> FBytes;
  const std::uint8_t* FData[Lanes::MaxLanes] = {};
  TBlake2bLaneState FState{};
  std::uint64_t FChain[8] = {};
  std::uint64_t FCounter[2] = {};
};

std::unique_ptr<IDigestLanes> NewBlake2bLanes(const TDigestKind&) {
  return std::make_unique<TBlake2bLanes>();
}

// A way, and how it hashes the blocks the choice times.
struct TWay {
  std::unique_ptr<IDigestLanes> (*NewLanes)(const TDigestKind& Kind);
  void (*HashTimed)(TTimedMessages& Messages);
};

// Streams first: they keep their speed however few messages there are.
const FunctionChoice::TCandidate<TWay> Ways[] = {
    {"streams", {NewComponentLanes, TTimedMessages::HashAsStreams}, FunctionChoice::Always},
    {"lanes", {NewBlake2bLanes, TTimedMessages::HashInLanes}, FunctionChoice::Always},
};

// Lanes need many messages in flight to be kept busy, and a list of a few large files leaves most
// of them idle: they are chosen only where, all busy, they hash a fifth more.
constexpr double LanesMargin = 1.2;

} // namespace

TManyWay ChooseBlake2bMany(const char* Variable) {
  using TWayRow = FunctionChoice::TCandidate<TWay>;
  std::optional<TTimedMessages> Messages; // made for the first pass: only where it is timed
  const std::span<const TWayRow> Table(Ways);
  // Bytes per tick of one message: a pass's ticks over the number of messages.
  const TWayRow& Chosen =
      Table[FunctionChoice::ChooseRow(Table, FunctionChoice::Forced(Variable), LanesMargin, [&] {
        return FunctionChoice::MeasureRows(
            Table, static_cast<double>(TTimedMessages::MessageBytes), [&](const TWayRow& Row) {
              if (!Messages)
                Messages.emplace();
              const double Start = FunctionChoice::Ticks();
              Row.Function.HashTimed(*Messages);
              return (FunctionChoice::Ticks() - Start) / static_cast<double>(Messages->Lanes());
            });
      })];
  return {Chosen.Name, Chosen.Function.NewLanes};
}

} // namespace Sumtide::Blake2Internal
