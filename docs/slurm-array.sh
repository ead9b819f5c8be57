#!/bin/bash
# A Slurm job array: one task per shard of the list.
#   sbatch --array=0-15 docs/slurm-array.sh 16 [FOLDER=/photos]
# FOLDER, on a file system every node sees, holds style.ini (the settings file),
# list (the sources, NUL-separated, as `find -print0` writes) and reports/.
# The shard count is given, not taken from the array: a task cancelled or
# failed is run again alone with its own index and the same count,
#   sbatch --array=5 docs/slurm-array.sh 16
# and stamps what the first try left, since stamped pictures are skipped.
# Each try writes its own report, reports/JOB_TASK.jsonl.
#SBATCH --job-name=marquetta
#SBATCH --cpus-per-task=2
#SBATCH --output=marquetta-%A-%a.log
set -euo pipefail
shards=${1:?usage: sbatch --array=0-15 slurm-array.sh 16 [FOLDER]}
folder=${2:-/photos}
mkdir -p "$folder/reports"
exec marquetta-batch --settings "$folder/style.ini" --files-from "$folder/list" --null \
    --jobs "${SLURM_CPUS_PER_TASK:-2}" --shard-from-env "SLURM_ARRAY_TASK_ID/$shards" \
    --skip-stamped --report "$folder/reports/${SLURM_ARRAY_JOB_ID}_${SLURM_ARRAY_TASK_ID}.jsonl"
