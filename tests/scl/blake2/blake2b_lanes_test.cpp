// BLAKE2b's lanes: every lane kernel this processor runs against the portable one, the lane set
// against TSCL_blake2b however its messages are cut and interleaved, its refusals, and the choice
// of the way sumtide-sum hashes many messages.

#include "HashChecks.h"
#include "scl/SCLblake2b.h"
#include "scl/blake2/Blake2Kernels.h"
#include "scl/blake2/Blake2bLanes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace Sumtide::Test {
namespace {

using namespace Blake2Internal;
using TBytes = std::vector<std::uint8_t>;

const FunctionChoice::TCandidate<TLaneBlocks>& Row(std::size_t Kernel) {
  return Blake2bLaneCandidates()[Kernel];
}

std::vector<std::size_t> KernelsThatRun() {
  std::vector<std::size_t> Kernels;
  for (std::size_t Kernel = 0; Kernel < Blake2bLaneCandidates().size(); ++Kernel)
    if (Row(Kernel).Runs())
      Kernels.push_back(Kernel);
  return Kernels;
}

std::string OneMessage(const TBytes& Message) {
  TSCL_blake2b Hash(nullptr);
  Hash.Init();
  Hash.Update(Message.data(), static_cast<std::uint32_t>(Message.size()));
  std::array<std::uint8_t, 64> Digest{};
  Hash.Final(Digest.data());
  return Hex(Digest);
}

// ---------------------------------------------------------------------------------------------
// Lane kernels

// Random chains in every lane, counters of which some are a few blocks from carrying into the high
// word, steps of a block or less, the final flag in some lanes, 0 to 4 blocks for the active lanes
// at odd addresses, each lane's run ending where its buffer does (a read past it fails under
// AddressSanitizer), null pointers for the idle ones: every kernel that runs leaves the state the
// portable one leaves.
TEST(Blake2bLaneKernels, EveryKernelThatRunsAgreesWithThePortableOne) {
  std::mt19937_64 Rng(20261212);
  for (const std::size_t Kernel : KernelsThatRun()) {
    SCOPED_TRACE(Row(Kernel).Name);
    const std::size_t Lanes = Row(Kernel).Lanes;
    ASSERT_LE(Lanes, Blake2bMaxLanes);
    ASSERT_LE(Lanes, Row(0).Lanes) << "the portable kernel is the reference for every lane";
    const TLaneMask All = (TLaneMask{1} << Lanes) - 1;
    for (int Round = 0; Round < 80; ++Round) {
      const TLaneMask Active = Round == 0   ? All
                               : Round == 1 ? 0
                                            : static_cast<TLaneMask>(Rng()) & All;
      const TLaneMask Last = static_cast<TLaneMask>(Rng()) & All;
      const std::size_t Count = Round % 5;
      TBlake2bLaneState State;
      for (std::size_t L = 0; L < Blake2bMaxLanes; ++L) {
        for (auto& Word : State.Chain)
          Word[L] = Rng();
        State.Counter[0][L] = Rng() % 2 == 0 ? Rng() : ~std::uint64_t{0} - Rng() % 400;
        State.Counter[1][L] = Rng() % 2 == 0 ? Rng() : ~std::uint64_t{0};
        State.Step[L] = Rng() % 2 == 0 ? 128 : Rng() % 129;
      }
      std::vector<TBytes> Buffers(Lanes);
      const std::uint8_t* Data[Lanes::MaxLanes] = {};
      for (std::size_t L = 0; L < Lanes; ++L) {
        if ((Active >> L & 1) == 0)
          continue;
        const std::size_t Skew = 1 + Rng() % 63;
        Buffers[L] = RandomBytes(Skew + 128 * Count, static_cast<std::uint32_t>(Rng()));
        Data[L] = Buffers[L].data() + Skew;
      }
      TBlake2bLaneState Expected = State;
      Row(0).Function(Expected, Data, Count, Active, Last);
      Row(Kernel).Function(State, Data, Count, Active, Last);
      ASSERT_EQ(std::memcmp(&State, &Expected, sizeof State), 0)
          << "round " << Round << ", active " << std::hex << Active << ", last " << Last;
    }
  }
}

// The portable kernel, lane by lane, is the one-message block function.
TEST(Blake2bLaneKernels, ThePortableKernelIsTheBlockFunctionInEachLane) {
  std::mt19937_64 Rng(7693);
  const TBytes Bytes = RandomBytes(3 * 128 * PortableLanes, 17);
  TBlake2bLaneState State{};
  const std::uint8_t* Data[Lanes::MaxLanes] = {};
  for (std::size_t L = 0; L < PortableLanes; ++L) {
    for (auto& Word : State.Chain)
      Word[L] = Rng();
    State.Counter[0][L] = ~std::uint64_t{0} - 200;
    State.Step[L] = 100 + L;
    Data[L] = Bytes.data() + 3 * 128 * L;
  }
  const TBlake2bLaneState Before = State;
  const TLaneMask Last = 0b10100101;
  Blake2bLaneBlocksPortable(State, Data, 3, 0xff, Last);
  for (std::size_t L = 0; L < PortableLanes; ++L) {
    std::uint64_t Chain[8], Counter[2] = {Before.Counter[0][L], Before.Counter[1][L]};
    for (int W = 0; W < 8; ++W)
      Chain[W] = Before.Chain[W][L];
    Blake2bBlocksPortable(Chain, Counter, Data[L], 3, static_cast<std::uint32_t>(100 + L),
                          (Last >> L & 1) != 0);
    for (int W = 0; W < 8; ++W)
      EXPECT_EQ(State.Chain[W][L], Chain[W]) << "lane " << L << ", word " << W;
    EXPECT_EQ(State.Counter[0][L], Counter[0]) << "lane " << L;
    EXPECT_EQ(State.Counter[1][L], 1u) << "lane " << L << ": the carry";
  }
}

// CTest runs this once more with each kernel forced.
TEST(Blake2bLaneKernels, TheLanesUseTheForcedKernelOrOneThatRuns) {
  const char* Forced = std::getenv(Blake2bLaneVariable);
  const std::size_t InUse = Blake2bLaneKernelInUse();
  EXPECT_TRUE(Row(InUse).Runs());
  EXPECT_EQ(TBlake2bLanes().Kernel(), InUse);
  if (!Forced)
    return;
  const std::string Name = Forced;
  for (std::size_t Kernel = 0; Kernel < Blake2bLaneCandidates().size(); ++Kernel) {
    if (Row(Kernel).Name == Name) {
      EXPECT_EQ(InUse, Row(Kernel).Runs() ? Kernel : 0) << Name;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Lane set

// Messages around the block boundaries and random ones, a few long; lanes started at random as they
// come free, hungry lanes fed at random or left a turn, pieces from nothing to several blocks or
// the rest of the message, the end with the last piece or later, and now and then a message dropped
// half-way and hashed again later. Each piece is a copy freed as soon as its lane is hungry again
// or done, so a lane that kept reading it (its held-back last block, say) fails under
// AddressSanitizer.
void HashRandomTraffic(std::size_t Kernel, std::uint32_t Seed) {
  std::mt19937 Rng(Seed);
  const auto Below = [&](std::size_t N) { return static_cast<std::size_t>(Rng() % N); };
  std::vector<TBytes> Messages;
  for (const std::size_t Size : {0, 1, 127, 128, 129, 255, 256, 257, 383, 384, 385})
    Messages.push_back(RandomBytes(Size, static_cast<std::uint32_t>(Rng())));
  for (int I = 0; I < 120; ++I)
    Messages.push_back(RandomBytes(Below(3000), static_cast<std::uint32_t>(Rng())));
  for (const std::size_t Size : {65536 + 17, 300000, 1 << 20})
    Messages.push_back(RandomBytes(Size, static_cast<std::uint32_t>(Rng())));
  std::shuffle(Messages.begin(), Messages.end(), Rng);

  struct TWork {
    std::size_t Message;
    std::size_t Fed = 0;
    std::optional<TBytes> Piece;
  };
  TBlake2bLanes Lanes(Kernel);
  ASSERT_EQ(Lanes.Kernel(), Kernel);
  const std::size_t Count = Lanes.LaneCount();
  const TLaneMask All = (TLaneMask{1} << Count) - 1;
  std::vector<std::optional<TWork>> Work(Count);
  std::deque<std::size_t> Waiting(Messages.size());
  for (std::size_t I = 0; I < Messages.size(); ++I)
    Waiting[I] = I;
  std::size_t Finished = 0;
  std::array<std::uint8_t, 64> Digest{};
  while (Finished < Messages.size()) {
    const TLaneMask Free = Lanes.FreeLanes(), Hungry = Lanes.HungryLanes();
    const TLaneMask Runnable = Lanes.RunnableLanes(), Done = Lanes.DoneLanes();
    ASSERT_EQ(Free + Hungry + Runnable + Done, All) << "a lane in none or two conditions";
    ASSERT_EQ(Free | Hungry | Runnable | Done, All);
    // The lanes in a random order.
    std::array<std::size_t, Blake2bMaxLanes> Order{};
    for (std::size_t L = 0; L < Count; ++L)
      Order[L] = L;
    std::shuffle(Order.begin(), Order.begin() + static_cast<std::ptrdiff_t>(Count), Rng);
    for (std::size_t I = 0; I < Count; ++I) {
      const std::size_t Lane = Order[I];
      std::optional<TWork>& W = Work[Lane];
      if ((Free >> Lane & 1) && !Waiting.empty() && Below(4) != 0) {
        W.emplace(TWork{Waiting.front(), 0, std::nullopt});
        Waiting.pop_front();
        Lanes.Start(Lane);
      } else if ((Hungry >> Lane & 1) && Below(4) != 0) {
        const TBytes& M = Messages[W->Message];
        W->Piece.reset();
        if (Below(40) == 0) {
          Lanes.Drop(Lane);
          Waiting.push_back(W->Message);
          W.reset();
          continue;
        }
        if (W->Fed == M.size()) {
          Lanes.End(Lane);
          continue;
        }
        const std::size_t Left = M.size() - W->Fed;
        std::size_t Size = Below(3) == 0 ? Left : Below(4) == 0 ? 128 * Below(20) : Below(700);
        Size = std::min(Size, Left);
        W->Piece.emplace(M.begin() + static_cast<std::ptrdiff_t>(W->Fed),
                         M.begin() + static_cast<std::ptrdiff_t>(W->Fed + Size));
        Lanes.Feed(Lane, *W->Piece);
        W->Fed += Size;
        if (W->Fed == M.size() && Below(2) == 0)
          Lanes.End(Lane);
      }
    }
    Lanes.Run();
    for (std::size_t Lane = 0; Lane < Count; ++Lane) {
      if (Lanes.HungryLanes() >> Lane & 1)
        Work[Lane]->Piece.reset();
      if ((Lanes.DoneLanes() >> Lane & 1) == 0)
        continue;
      Work[Lane]->Piece.reset();
      Lanes.TakeDigest(Lane, Digest);
      const TBytes& M = Messages[Work[Lane]->Message];
      ASSERT_EQ(Hex(Digest), OneMessage(M))
          << "message " << Work[Lane]->Message << " of " << M.size() << " bytes, lane " << Lane;
      Work[Lane].reset();
      ++Finished;
    }
  }
  EXPECT_EQ(Lanes.FreeLanes(), All);
}

TEST(Blake2bLanes, EveryMessageGetsTheComponentsDigest) {
  for (const std::size_t Kernel : KernelsThatRun()) {
    SCOPED_TRACE(Row(Kernel).Name);
    for (const std::uint32_t Seed : {1u, 2u, 3u})
      HashRandomTraffic(Kernel, Seed);
  }
}

// One message alone goes through the block function, many through the kernel: the same digests.
TEST(Blake2bLanes, OneLaneAloneAndAllLanesAgree) {
  const TBytes Message = RandomBytes(5000, 99);
  const std::string Expected = OneMessage(Message);
  for (const std::size_t Kernel : KernelsThatRun()) {
    SCOPED_TRACE(Row(Kernel).Name);
    TBlake2bLanes Lanes(Kernel);
    for (const std::size_t Busy : {std::size_t{1}, Lanes.LaneCount()}) {
      for (std::size_t Lane = 0; Lane < Busy; ++Lane) {
        Lanes.Start(Lane);
        Lanes.Feed(Lane, Message);
        Lanes.End(Lane);
      }
      while (Lanes.RunnableLanes() != 0)
        Lanes.Run();
      ASSERT_EQ(Lanes.DoneLanes(), (TLaneMask{1} << Busy) - 1);
      std::array<std::uint8_t, 64> Digest{};
      for (std::size_t Lane = 0; Lane < Busy; ++Lane) {
        Lanes.TakeDigest(Lane, Digest);
        EXPECT_EQ(Hex(Digest), Expected) << Busy << " busy, lane " << Lane;
      }
    }
  }
}

// Each call out of turn raises, names the lane and leaves the lane as it was.
TEST(Blake2bLanes, MisuseRaisesAndChangesNothing) {
  TBlake2bLanes Lanes;
  const std::size_t Beyond = Lanes.LaneCount();
  const TBytes Long = RandomBytes(1000, 5);
  std::array<std::uint8_t, 64> Digest{};
  std::array<std::uint8_t, 32> Short{};
  const auto Raises = [](auto&& Call, const std::string& Text) {
    try {
      Call();
      ADD_FAILURE() << "no error: " << Text;
    } catch (const ESCL_hash& E) {
      EXPECT_NE(std::string(E.what()).find(Text), std::string::npos) << E.what();
    }
  };
  Raises([&] { Lanes.Start(Beyond); }, "lane " + std::to_string(Beyond) + " does not exist");
  Raises([&] { Lanes.Feed(0, Long); }, "BLAKE2b lane 0 is not hungry");
  Raises([&] { Lanes.End(0); }, "lane 0 holds no open message");
  Raises([&] { Lanes.TakeDigest(0, Digest); }, "lane 0 is not done");
  Lanes.Start(0);
  Raises([&] { Lanes.Start(0); }, "lane 0 is not free");
  Lanes.Feed(0, Long); // whole blocks wait for Run: the lane is not hungry
  EXPECT_EQ(Lanes.HungryLanes(), 0u);
  Raises([&] { Lanes.Feed(0, Long); }, "lane 0 is not hungry");
  Lanes.End(0);
  while (Lanes.RunnableLanes() != 0)
    Lanes.Run();
  Raises([&] { Lanes.TakeDigest(0, Short); }, "64 bytes");
  EXPECT_EQ(Lanes.DoneLanes(), 1u);
  Lanes.TakeDigest(0, Digest);
  EXPECT_EQ(Hex(Digest), OneMessage(Long));
  // Dropped in any condition, a lane is free, and a message there starts afresh.
  Lanes.Start(1);
  Lanes.Feed(1, Long);
  Lanes.Drop(1);
  Lanes.Drop(2);
  EXPECT_EQ(Lanes.FreeLanes(), (TLaneMask{1} << Lanes.LaneCount()) - 1);
  Lanes.Start(1);
  Lanes.End(1);
  Lanes.Run();
  Lanes.TakeDigest(1, Digest);
  EXPECT_EQ(Hex(Digest), OneMessage({}));
}

// ---------------------------------------------------------------------------------------------
// Streams or lanes

// A way named through the variable is the way chosen; otherwise timing picks one of the two.
TEST(Blake2bMany, ForcedOrTimed) {
  const char* Variable = "SUMTIDE_TEST_BLAKE2B_MANY";
  for (const char* Name : {"streams", "lanes"}) {
    ASSERT_EQ(setenv(Variable, Name, 1), 0);
    EXPECT_EQ(ChooseBlake2bMany(Variable).Name, Name);
  }
  ASSERT_EQ(unsetenv(Variable), 0);
  const std::string_view Timed = ChooseBlake2bMany(Variable).Name;
  EXPECT_TRUE(Timed == "streams" || Timed == "lanes") << Timed;
}

} // namespace
} // namespace Sumtide::Test
