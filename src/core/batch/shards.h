#pragma once

#include <QString>
#include <optional>

#include "core/batch/batch_plan.h"

namespace marquetta {

// One share of a job spread over several processes: shard `Index` of `Count`.
struct Shard {
    int Index = 0;
    int Count = 1;
};

// "K/N" with 0 <= K < N; nothing for any other text.
std::optional<Shard> ParseShard(const QString& text);

// The shard a group of the plan belongs to. Every process given the same
// sources makes the same plan and so the same groups; a group is placed by a
// hash of the bytes of its smallest source path (under an output folder: of
// its smallest path relative to its base), so the choice does not
// depend on the machine, the run or the order of the sources, and sources
// that share a file (a collision group) always meet in one shard.
int ShardOfGroup(const BatchPlan& plan, qsizetype group, int count);

// The plan cut down to the groups of `shard`, the indices renumbered, the
// order of sources and the collisions among the kept sources unchanged.
BatchPlan SelectShard(const BatchPlan& plan, Shard shard);

}  // namespace marquetta
