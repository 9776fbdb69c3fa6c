#pragma once
// `breachline balance`: how the levels play for a sensible and a weak player.
#include <iosfwd>

#include "app/options.h"

namespace app {

// For each seed, the sensible bot plays the levels in order from an empty
// data folder (a loss is played again), keeping the saves as each level is
// reached. Each level is then played from those saves by both policies
// several times (the weak one starts from an empty board), and the table
// goes to BALANCE.md. Returns 0, or 1 when a run failed.
int Balance(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace app
