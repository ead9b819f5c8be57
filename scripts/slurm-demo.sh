#!/bin/bash
# The Slurm job array of docs/slurm-array.sh run for real on this machine: a
# throw-away cluster of one node (munged, slurmdbd over a MariaDB of its own so
# that sacct works, slurmctld and slurmd, all on free loopback ports, state and
# logs in a scratch folder), then
#  1. the recipe, unchanged, as an array of 4 tasks over COUNT photo-like
#     files: every source in exactly one report line, results byte for byte
#     those of one local run over a copy, sacct shows every task COMPLETED 0:0;
#  2. a second array over a fresh corpus, one task cancelled part-way with
#     scancel JOB_TASK and its index submitted again: every source stamped
#     exactly once (--skip-stamped), results again those of one local run.
#
# usage: scripts/slurm-demo.sh [BUILD=build/release] [COUNT=40]
#
# Needs root. Installs slurmctld, slurmd, slurm-client, slurmdbd, munge and
# mariadb-server with apt when missing, without starting the system's services;
# no system configuration is changed. Everything it starts it stops, and the
# scratch folder goes, also when interrupted.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
count=${2:-40}
tasks=4
recipe=$root/docs/slurm-array.sh
batch=$build/src/marquetta-batch
make_photos=$build/bench/bench_make_photos
for program in "$batch" "$make_photos"; do
    if [[ ! -x $program ]]; then
        echo "missing $program: build it first (cmake --build --preset release --target" \
             "marquetta-batch bench_make_photos)" >&2
        exit 2
    fi
done
if [[ $(id -u) -ne 0 ]]; then
    echo "run as root: the Slurm daemons and munged run as root here" >&2
    exit 2
fi

missing=()
for pair in slurmctld:slurmctld slurmd:slurmd sbatch:slurm-client slurmdbd:slurmdbd \
            munged:munge mariadbd:mariadb-server python3:python3; do
    command -v "${pair%%:*}" >/dev/null || missing+=("${pair#*:}")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    # policy-rc.d answers 101: the packages must not start the system's services.
    policy=/usr/sbin/policy-rc.d
    made_policy=""
    if [[ ! -e $policy ]]; then
        printf '#!/bin/sh\nexit 101\n' >$policy
        chmod +x $policy
        made_policy=1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
    if [[ -n $made_policy ]]; then rm -f $policy; fi
fi

work=$(mktemp -d /tmp/marquetta-slurm.XXXXXX)
# munged wants every folder above its socket open to all.
chmod 755 "$work"
mkdir -p "$work/etc" "$work/log" "$work/munge" "$work/ctld" "$work/spool" "$work/db"
pids=()
cleanup() {
    trap - INT TERM
    # Jobs first, while the controller can still end them; then the daemons,
    # the last started first.
    if [[ -n ${SLURM_CONF:-} ]] && scontrol ping >/dev/null 2>&1; then
        squeue -h -o %i | xargs -r scancel 2>/dev/null || true
        for _ in $(seq 100); do
            [[ -z $(squeue -h -o %i 2>/dev/null) ]] && break
            sleep 0.2
        done
    fi
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits up to SECONDS for COMMAND to succeed (a client may itself wait a while
# for a daemon that is not up yet).
wait_for() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    while ((SECONDS < deadline)); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.2
    done
    echo "FAIL: $what did not come up in $seconds s; logs:" >&2
    tail -n 20 "$work"/log/* >&2
    sinfo -N -l >&2 || true
    exit 1
}

read -r ctld_port slurmd_port dbd_port db_port < <(python3 -c '
import socket
socks = [socket.socket() for _ in range(4)]
for s in socks: s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in socks))')
host=$(hostname -s)
cpus=$(nproc)

# munge: a key of its own and a socket in the scratch folder.
mungekey --create --keyfile="$work/munge/munge.key"
munged -F --key-file="$work/munge/munge.key" --socket="$work/munge/socket" \
    --pid-file="$work/munge/munged.pid" --seed-file="$work/munge/seed" \
    --log-file="$work/log/munged.log" 2>>"$work/log/munged.log" &
pids+=($!)
wait_for 10 munged munge -S "$work/munge/socket" -n

# MariaDB for slurmdbd, on a loopback port, with its root user passwordless.
mariadb-install-db --no-defaults --user=root --datadir="$work/db" --skip-test-db \
    --auth-root-authentication-method=normal >"$work/log/mariadb-install.log" 2>&1
mariadbd --no-defaults --user=root --datadir="$work/db" --socket="$work/db.sock" \
    --pid-file="$work/db.pid" --bind-address=127.0.0.1 --port="$db_port" --skip-log-bin \
    --innodb-buffer-pool-size=64M --log-error="$work/log/mariadb.log" 2>>"$work/log/mariadb.log" &
pids+=($!)
wait_for 60 mariadbd mariadb-admin --no-defaults --protocol=tcp -h 127.0.0.1 -P "$db_port" \
    -u root ping

# AuthInfo names the munge socket for the cluster's own messages, and
# AccountingStoragePass for those to slurmdbd.
export SLURM_CONF=$work/etc/slurm.conf
cat >"$SLURM_CONF" <<EOF
ClusterName=marquetta
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
AuthInfo=socket=$work/munge/socket
CredType=cred/munge
StateSaveLocation=$work/ctld
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/slurmdbd
AccountingStorageHost=127.0.0.1
AccountingStoragePort=$dbd_port
AccountingStoragePass=$work/munge/socket
JobCompType=jobcomp/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/backfill
MpiDefault=none
ReturnToService=2
KillWait=10
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=demo Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF
# slurmdbd reads slurmdbd.conf beside slurm.conf, and only when no one else can.
cat >"$work/etc/slurmdbd.conf" <<EOF
AuthType=auth/munge
AuthInfo=socket=$work/munge/socket
DbdHost=$host
DbdAddr=127.0.0.1
DbdPort=$dbd_port
SlurmUser=root
PidFile=$work/slurmdbd.pid
LogFile=$work/log/slurmdbd.log
StorageType=accounting_storage/mysql
StorageHost=127.0.0.1
StoragePort=$db_port
StorageUser=root
StorageLoc=slurm_acct_db
EOF
chmod 600 "$work/etc/slurmdbd.conf"

slurmdbd -D 2>>"$work/log/slurmdbd.log" &
pids+=($!)
wait_for 60 slurmdbd sacctmgr -n show cluster
sacctmgr -i add cluster marquetta >/dev/null
slurmctld -D -f "$SLURM_CONF" 2>>"$work/log/slurmctld.log" &
pids+=($!)
wait_for 30 slurmctld scontrol ping
slurmd -D -f "$SLURM_CONF" 2>>"$work/log/slurmd.log" &
pids+=($!)
node_idle() { [[ $(sinfo -h -n "$host" -o %t) == idle ]]; }
wait_for 60 "the node" node_idle
echo "cluster up: munged, mariadbd :$db_port, slurmdbd :$dbd_port, slurmctld :$ctld_port," \
     "slurmd :$slurmd_port on 127.0.0.1; $(sinfo -h -o '%P %D node %N, %c CPUs, %t')"

# The job's environment is the submitter's (sbatch exports it): marquetta-batch
# on the PATH, as an installed one would be.
export PATH=$build/src:$PATH
style=$'[Options]\nFontName=DejaVu Sans\nEdtString=(c) Marquetta Slurm demo\nUDFontSize=18\n'

# A folder as the recipe wants it: pictures/, the NUL-separated list, the style,
# and a copy of the pictures for one local run.
make_folder() {
    local folder=$1 files=$2 width=$3 height=$4
    mkdir -p "$folder"
    "$make_photos" "$folder/pictures" "$files" "$width" "$height"
    printf '%s' "$style" >"$folder/style.ini"
    find "$folder/pictures" -name '*.jpg' -print0 | sort -z >"$folder/list"
    cp -r "$folder/pictures" "$folder/local"
    echo "one local run over a copy: $("$batch" --settings "$folder/style.ini" --skip-stamped \
        --quiet "$folder/local" 2>&1)"
}

# Submits the recipe from FOLDER (the job logs go there); prints the job id.
submit() {
    local folder=$1
    shift
    (cd "$folder" && sbatch --parsable "$@" "$recipe" "$tasks" "$folder")
}

wait_job() {
    local job=$1
    for _ in $(seq 1500); do
        [[ -z $(squeue -h -j "$job" -o %i 2>/dev/null) ]] && return 0
        sleep 0.2
    done
    echo "FAIL: job $job did not end in 300 s" >&2
    exit 1
}

# sacct's line for each task of JOB (allocations only), once the accounting
# has every task's end.
task_states() {
    local job=$1 expected=$2 lines
    for _ in $(seq 150); do
        lines=$(sacct -n -P -X -j "$job" -o JobID,State,ExitCode)
        if [[ $(grep -c -v -E '\|(PENDING|RUNNING|REQUEUED)\|' <<<"$lines") -eq $expected ]]; then
            echo "$lines"
            return 0
        fi
        sleep 0.2
    done
    echo "$lines"
}

status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

# Paths in report lines with status STATUS, one a line, from the given reports.
reported() {
    local state=$1
    shift
    cat "$@" | grep "\"status\":\"$state\"" | sed 's/.*"path":"\([^"]*\)".*/\1/' | sort
}

same_as_local() {
    local folder=$1
    if diff -r "$folder/pictures" "$folder/local" >"$folder/diff"; then
        echo "results identical to one local run: $(ls "$folder/local" | wc -l) files compared"
    else
        fail "the results differ from one local run:"
        cat "$folder/diff" >&2
    fi
}

echo
echo "== 1. sbatch --array=0-$((tasks - 1)) docs/slurm-array.sh $tasks FOLDER ($count files)"
first=$work/first
make_folder "$first" "$count" 320 240
start=$(date +%s%N)
job=$(submit "$first" --array=0-$((tasks - 1)))
wait_job "$job"
echo "array job $job ended after $((($(date +%s%N) - start) / 1000000)) ms"
echo "sacct -X -j $job -o JobID,State,ExitCode:"
states=$(task_states "$job" "$tasks")
sed 's/^/  /' <<<"$states"
completed=$(grep -c -E '\|COMPLETED\|0:0$' <<<"$states" || true)
if [[ $completed -ne $tasks ]]; then
    fail "$completed of $tasks tasks COMPLETED with exit 0"
    cat "$first"/marquetta-*.log >&2 || true
fi
for ((k = 0; k < tasks; k++)); do
    report=$first/reports/${job}_$k.jsonl
    if [[ -f $report ]]; then
        echo "  task $k: $(grep -c '"status":"written"' "$report") written, $(grep '"summary"' "$report")"
    else
        fail "task $k wrote no report"
    fi
done
reported '[a-z]*' "$first"/reports/"${job}"_*.jsonl >"$first/reported"
tr '\0' '\n' <"$first/list" | sort >"$first/sources"
if [[ -n $(uniq -d "$first/reported") ]] || ! cmp -s "$first/reported" "$first/sources"; then
    fail "the reports do not name every source exactly once"
    diff "$first/reported" "$first/sources" >&2 || true
else
    echo "every source in exactly one report line: $(wc -l <"$first/reported") sources," \
         "$tasks reports"
fi
if [[ $(reported written "$first"/reports/"${job}"_*.jsonl | wc -l) -ne $count ]]; then
    fail "some sources were not written"
fi
same_as_local "$first"

echo
cancelled=1
echo "== 2. a second array, task $cancelled cancelled part-way and submitted again"
second=$work/second
# Larger pictures and one CPU a task, so the task is still at work when the
# cancel reaches it.
make_folder "$second" "$((count * 2))" 2400 1600
job=$(submit "$second" --array=0-$((tasks - 1)) --cpus-per-task=1)
report=$second/reports/${job}_$cancelled.jsonl
for _ in $(seq 1500); do
    [[ -s $report ]] && break
    sleep 0.1
done
scancel "${job}_$cancelled"
echo "scancel ${job}_$cancelled after its first report line"
wait_job "$job"
echo "sacct -X -j $job -o JobID,State,ExitCode:"
states=$(task_states "$job" "$tasks")
sed 's/^/  /' <<<"$states"
grep -q -E "^${job}_$cancelled\|CANCELLED" <<<"$states" || fail "task $cancelled was not cancelled"
[[ $(grep -c -E '\|COMPLETED\|0:0$' <<<"$states") -eq $((tasks - 1)) ]] ||
    fail "the other tasks did not all complete with exit 0"
before=$(grep -c '"status":"written"' "$report" || true)
echo "  task $cancelled before the cancel: $before written; $(grep '"summary"' "$report" ||
    echo 'no summary')"

again=$(submit "$second" --array="$cancelled" --cpus-per-task=1)
wait_job "$again"
states=$(task_states "$again" 1)
echo "sbatch --array=$cancelled docs/slurm-array.sh $tasks FOLDER: $states"
grep -q -E '\|COMPLETED\|0:0$' <<<"$states" || fail "the task submitted again did not complete"
again_report=$second/reports/${again}_$cancelled.jsonl
echo "  task $cancelled again: $(grep -c '"status":"written"' "$again_report") written," \
     "$(grep -c '"status":"skipped"' "$again_report") skipped; $(grep '"summary"' "$again_report")"
# The task's whole shard, as the second try saw it.
shard_size=$(grep -c '"path"' "$again_report" || true)

# Stamped exactly once: written in one report line at most, and a source with
# none was stamped by the cancelled try just before its report line (the
# second try then skips it as stamped).
reported written "$second"/reports/*.jsonl >"$second/written"
reported skipped "$again_report" >"$second/skipped"
tr '\0' '\n' <"$second/list" | sort >"$second/sources"
sort -u "$second/written" "$second/skipped" >"$second/stamped"
if [[ -n $(uniq -d "$second/written") ]]; then
    fail "stamped twice: $(uniq -d "$second/written" | tr '\n' ' ')"
elif ! cmp -s "$second/stamped" "$second/sources"; then
    fail "not every source was stamped"
    diff "$second/stamped" "$second/sources" >&2 || true
else
    echo "every source stamped exactly once: $(wc -l <"$second/written") written lines," \
         "$(wc -l <"$second/skipped") skipped by the second try as stamped," \
         "$(wc -l <"$second/sources") sources"
fi
if ((before == 0 || before >= shard_size)); then
    fail "the cancel did not fall part-way: $before of $shard_size written before it"
fi
same_as_local "$second"

if [[ $status -eq 0 ]]; then echo "slurm demo: OK"; else echo "slurm demo: FAILED"; fi
exit $status
