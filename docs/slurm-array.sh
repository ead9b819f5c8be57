#!/bin/bash
# A Slurm job array: one task per shard of the list.
#   sbatch --array=0-15 docs/slurm-array.sh
#SBATCH --job-name=marquetta
#SBATCH --cpus-per-task=2
#SBATCH --output=marquetta-%A-%a.log
set -euo pipefail
shards=${SLURM_ARRAY_TASK_COUNT:?run as a job array}
exec marquetta-batch --settings /photos/style.ini --files-from /photos/list --null \
    --jobs "${SLURM_CPUS_PER_TASK:-2}" --shard-from-env "SLURM_ARRAY_TASK_ID/$shards" \
    --skip-stamped --report "/photos/reports/${SLURM_ARRAY_TASK_ID}.jsonl"
