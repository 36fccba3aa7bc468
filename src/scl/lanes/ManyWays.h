#pragma once

// The ways a digest can hash many messages, as the catalogue (DigestCatalogue.h) hands them to
// programs: "streams", one component per lane (ComponentLanes.h), and a family's own lane set
// where it has one. A family that frames its messages otherwise than in 64-byte blocks (BLAKE2b,
// BLAKE3) brings its lane set and how it chooses between the two, in its own room, and the
// catalogue's row names that choice.

#include "scl/lanes/DigestLanes.h"

#include <memory>
#include <string_view>

namespace Sumtide {

struct TDigestKind;

struct TManyWay {
  std::string_view Name; // by the name SUMTIDE_<NAME>_MANY gives it: "streams", "lanes"
  std::unique_ptr<IDigestLanes> (*NewLanes)(const TDigestKind& Kind);
};

// Chooses a digest's way once per process: the row Variable (SUMTIDE_<NAME>_MANY) forces, or
// else the faster by timing.
using TChooseManyWay = TManyWay (*)(const char* Variable);

// The lane set of components of Kind's class (ComponentLanes.h): the way every digest has.
std::unique_ptr<IDigestLanes> NewComponentLanes(const TDigestKind& Kind);

} // namespace Sumtide
