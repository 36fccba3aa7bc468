// BLAKE3 over many messages at once: the mixed many-input functions of its candidate table against
// the portable one, the lane set against TSCL_blake3 with every one of them, the lane set's
// refusals and its Drop, and the choice between lanes and a component per lane.

#include "HashChecks.h"
#include "LaneFeeding.h"
#include "scl/SCLblake3.h"
#include "scl/blake3/Blake3Constants.h"
#include "scl/blake3/Blake3Kernels.h"
#include "scl/blake3/Blake3Lanes.h"
#include "scl/lanes/DigestCatalogue.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace Sumtide::Test {
namespace {

using namespace Blake3Internal;
using TBytes = std::vector<std::uint8_t>;

std::string OneMessage(const TBytes& Message) {
  TSCL_blake3 Hash(nullptr);
  Hash.Init();
  Hash.Update(Message.data(), static_cast<std::uint32_t>(Message.size()));
  TBytes Digest(32);
  Hash.Final(Digest.data());
  return Hex(Digest);
}

// ---------------------------------------------------------------------------------------------
// The mixed many-input functions

// Every row this processor runs gives the portable function's chaining values for inputs of
// every shape side by side: one to sixteen blocks, a last block of any length, chunk and parent
// flags with and without the root's, counters that differ in their high word between lanes; and
// for inputs all of one length (whole chunks, parents), which are hashed a group at a time. For
// every count around the lane groups, so that some lanes of a pass are idle, and one past the
// most inputs dealt to the lanes at once. Nothing is written past the last chaining value.
TEST(Blake3Mixed, EveryRowAsPortable) {
  const std::size_t MaxCount = 300;
  const TBytes Data = RandomBytes(MaxCount * ChunkBytes + 1, 5);
  std::mt19937 Rng(20261212);
  std::vector<const std::uint8_t*> Inputs(MaxCount);
  std::vector<std::uint64_t> Counters(MaxCount);
  TBytes Lengths(MaxCount), First(MaxCount), Last(MaxCount);
  const std::uint8_t Firsts[] = {ChunkStart, Parent, Parent | Root, 0};
  const std::uint8_t Lasts[] = {ChunkEnd, ChunkEnd | Root, 0};
  for (std::size_t I = 0; I < MaxCount; ++I) {
    Inputs[I] = Data.data() + 1 + I * ChunkBytes; // odd addresses
    Counters[I] = I % 3 == 0 ? Rng() : 0xFFFFFFFEu + I % 4;
    Lengths[I] = static_cast<std::uint8_t>(Rng() % 65);
    First[I] = Firsts[Rng() % std::size(Firsts)];
    Last[I] = Lasts[Rng() % std::size(Lasts)];
  }
  TBytes Mixed(MaxCount);
  for (std::size_t I = 0; I < MaxCount; ++I)
    Mixed[I] = static_cast<std::uint8_t>(I % 5 == 0 ? BlocksPerChunk : 1 + Rng() % BlocksPerChunk);
  const struct {
    const char* Name;
    TBytes Blocks;
  } Shapes[] = {{"mixed", Mixed},
                {"whole chunks", TBytes(MaxCount, BlocksPerChunk)},
                {"single blocks", TBytes(MaxCount, 1)}};
  std::vector<std::size_t> Counts;
  for (std::size_t Count = 1; Count <= 40; ++Count)
    Counts.push_back(Count);
  Counts.push_back(MaxCount);
  for (const auto& Row : MixedCandidates()) {
    if (!Row.Runs())
      continue;
    SCOPED_TRACE(std::string(Row.Name));
    for (const auto& Shape : Shapes)
      for (const std::uint32_t Flags : {0u, KeyedHash})
        for (const std::size_t Count : Counts) {
          TBytes Expected(32 * Count + 8, 0xa5), Got(32 * Count + 8, 0xa5);
          TMixedInputs Work{
              Inputs.data(),       Count,          Initial,      Flags,       Counters.data(),
              Shape.Blocks.data(), Lengths.data(), First.data(), Last.data(), Expected.data()};
          MixedPortable(Work);
          Work.Out = Got.data();
          Row.Function(Work);
          ASSERT_EQ(Hex(Got), Hex(Expected))
              << Count << " inputs, " << Shape.Name << ", flags " << Flags;
        }
  }
}

// The mixed function hashes a whole chunk as the uniform one does.
TEST(Blake3Mixed, WholeChunksAsTheUniformFunction) {
  const TBytes Data = RandomBytes(20 * ChunkBytes, 9);
  std::vector<const std::uint8_t*> Inputs(20);
  std::vector<std::uint64_t> Counters(20);
  for (std::size_t I = 0; I < 20; ++I) {
    Inputs[I] = Data.data() + I * ChunkBytes;
    Counters[I] = 7 + I;
  }
  const TBytes Blocks(20, BlocksPerChunk), Lengths(20, 64), First(20, ChunkStart),
      Last(20, ChunkEnd);
  TBytes Uniform(20 * 32), Mixed(20 * 32);
  ManyPortable({Inputs.data(), 20, BlocksPerChunk, Initial, 7, true, 0, ChunkStart, ChunkEnd,
                Uniform.data()});
  MixedPortable({Inputs.data(), 20, Initial, 0, Counters.data(), Blocks.data(), Lengths.data(),
                 First.data(), Last.data(), Mixed.data()});
  EXPECT_EQ(Hex(Mixed), Hex(Uniform));
}

TEST(Blake3Mixed, TheChosenRowRuns) {
  const auto Rows = MixedCandidates();
  ASSERT_EQ(Rows.size(), 4u);
  EXPECT_EQ(Rows[0].Name, "portable");
  EXPECT_TRUE(Rows[MixedInUse()].Runs());
  const std::vector<double> Rates = MeasureMixed();
  for (std::size_t I = 0; I < Rows.size(); ++I)
    EXPECT_EQ(Rates[I] > 0, Rows[I].Runs()) << Rows[I].Name;
}

// ---------------------------------------------------------------------------------------------
// The lane set

// Lengths around the block and chunk boundaries and where the tree's levels change, random ones up
// to four chunks, and long ones of several hundred KiB; fed in pieces of up to a few chunks and,
// the second time, up to 150 KiB, so that a lane gives a pass more chunks than it takes and
// the rest waits for the next.
std::vector<TBytes> LaneMessages(std::mt19937& Rng) {
  std::vector<TBytes> Messages;
  for (const std::size_t Size :
       {0, 1, 63, 64, 65, 1023, 1024, 1025, 2048, 2049, 3072, 3073, 4096, 4097, 5120, 8192, 9216})
    Messages.push_back(RandomBytes(Size, static_cast<std::uint32_t>(Rng())));
  for (int I = 0; I < 40; ++I)
    Messages.push_back(RandomBytes(Rng() % 4097, static_cast<std::uint32_t>(Rng())));
  for (const std::size_t Size : {65 * 1024, 300 * 1024 + 5, 512 * 1024, 700 * 1024 + 1023})
    Messages.push_back(RandomBytes(Size, static_cast<std::uint32_t>(Rng())));
  return Messages;
}

TEST(Blake3Lanes, EveryMessageGetsTheComponentsDigestWithEveryRow) {
  std::mt19937 Rng(20261213);
  const std::vector<TBytes> Messages = LaneMessages(Rng);
  std::vector<std::string> Expected;
  for (const TBytes& M : Messages)
    Expected.push_back(OneMessage(M));
  const auto Rows = MixedCandidates();
  for (std::size_t Row = 0; Row < Rows.size(); ++Row) {
    if (!Rows[Row].Runs())
      continue;
    SCOPED_TRACE(std::string(Rows[Row].Name));
    for (const std::size_t MaxPiece : {3000, 150 * 1024}) {
      TBlake3Lanes Lanes(Row);
      TBytes Digest(32);
      FeedMessages(Lanes, Messages, Rng, MaxPiece, [&](std::size_t Message, std::size_t Lane) {
        Lanes.TakeDigest(Lane, Digest);
        EXPECT_EQ(Hex(Digest), Expected[Message])
            << "message " << Message << " of " << Messages[Message].size() << " bytes in lane "
            << Lane << ", pieces up to " << MaxPiece;
      });
      EXPECT_EQ(Lanes.FreeLanes(), 0xffffu);
    }
  }
}

// A lane dropped with a piece held, part of a chunk carried and nodes made leaves the others as
// they were, and a message started there afterwards is hashed afresh.
TEST(Blake3Lanes, DropLeavesTheOtherLanes) {
  const TBytes Long = RandomBytes(5 * ChunkBytes + 300, 11), Short = RandomBytes(700, 12);
  TBlake3Lanes Lanes;
  for (std::size_t Lane : {0, 1}) {
    Lanes.Start(Lane);
    Lanes.Feed(Lane, {Long.data(), 2 * ChunkBytes + 100});
  }
  Lanes.Run();
  ASSERT_EQ(Lanes.HungryLanes(), 3u);
  Lanes.Feed(0, {Long.data() + 2 * ChunkBytes + 100, 3 * ChunkBytes + 200});
  Lanes.Feed(1, {Long.data() + 2 * ChunkBytes + 100, 3 * ChunkBytes + 200});
  Lanes.Drop(0);
  EXPECT_EQ(Lanes.FreeLanes() & 3u, 1u);
  Lanes.End(1);
  Lanes.Start(0);
  Lanes.Feed(0, Short);
  Lanes.End(0);
  Lanes.Run();
  ASSERT_EQ(Lanes.DoneLanes(), 3u);
  TBytes Digest(32);
  Lanes.TakeDigest(0, Digest);
  EXPECT_EQ(Hex(Digest), OneMessage(Short));
  Lanes.TakeDigest(1, Digest);
  EXPECT_EQ(Hex(Digest), OneMessage(Long));
}

TEST(Blake3Lanes, MisuseRaisesAndChangesNothing) {
  TBlake3Lanes Lanes;
  const TBytes Piece = RandomBytes(3000, 13);
  TBytes Digest(32), Short(31);
  const auto Refused = [](auto&& Call, const std::string& Expected) {
    try {
      Call();
      ADD_FAILURE() << "no ESCL_hash raised: " << Expected;
    } catch (const ESCL_hash& E) {
      EXPECT_EQ(std::string(E.what()), Expected);
    }
  };
  Refused([&] { Lanes.Start(16); }, "BLAKE3 lane 16 does not exist");
  Refused([&] { Lanes.Feed(0, Piece); }, "BLAKE3 lane 0 is not hungry");
  Refused([&] { Lanes.End(0); }, "BLAKE3 lane 0 holds no open message");
  Refused([&] { Lanes.TakeDigest(0, Digest); }, "BLAKE3 lane 0 is not done");
  Lanes.Start(0);
  Refused([&] { Lanes.Start(0); }, "BLAKE3 lane 0 is not free");
  Lanes.Feed(0, Piece); // held until Run
  Refused([&] { Lanes.Feed(0, Piece); }, "BLAKE3 lane 0 is not hungry");
  Lanes.End(0);
  Refused([&] { Lanes.End(0); }, "BLAKE3 lane 0 holds no open message");
  Lanes.Run();
  ASSERT_EQ(Lanes.DoneLanes(), 1u);
  EXPECT_THROW(Lanes.TakeDigest(0, Short), ESCL_hash);
  Lanes.TakeDigest(0, Digest);
  EXPECT_EQ(Hex(Digest), OneMessage(Piece));
  EXPECT_EQ(Lanes.FreeLanes(), 0xffffu);
}

// ---------------------------------------------------------------------------------------------
// The choice between streams and lanes

TEST(Blake3ManyWay, ForcedOrTimed) {
  const char* Variable = "SUMTIDE_TEST_BLAKE3_WAY";
  const TBytes Message = RandomBytes(2500, 14);
  for (const char* Forced : {"lanes", "streams", "neither", ""}) {
    SCOPED_TRACE(Forced);
    ::setenv(Variable, Forced, 1);
    const TManyWay Way = ChooseBlake3Many(Variable);
    if (std::string(Forced) == "lanes" || std::string(Forced) == "streams")
      EXPECT_EQ(Way.Name, Forced);
    else
      EXPECT_TRUE(Way.Name == "lanes" || Way.Name == "streams") << Way.Name;
    const auto Lanes = Way.NewLanes(*FindDigestKind("blake3"));
    Lanes->Start(3);
    Lanes->Feed(3, Message);
    Lanes->End(3);
    Lanes->Run();
    TBytes Digest(32);
    Lanes->TakeDigest(3, Digest);
    EXPECT_EQ(Hex(Digest), OneMessage(Message));
  }
  ::unsetenv(Variable);
}

} // namespace
} // namespace Sumtide::Test
