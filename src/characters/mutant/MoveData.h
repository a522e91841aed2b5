#pragma once
// The mutant's moves read their data parts as every fighter's do.

#include "sim/states/MoveDataPart.h"

namespace characters::mutant {

using sim::data_part;

}  // namespace characters::mutant
