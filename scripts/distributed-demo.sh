#!/bin/bash
# A real multi-host run on one machine: an OpenSSH server on a loopback port
# with throw-away keys, GNU parallel with two --sshlogin entries for it, each
# job one shard of the whole list read from standard input, then checks:
# every source in exactly one report line, and the results byte for byte those
# of a single local run over a copy of the corpus.
#
# usage: scripts/distributed-demo.sh [BUILD=build/release] [COUNT=40]
#
# Installs openssh-server and parallel with apt when missing (the server is
# started only here, by this script, from a configuration in a temporary
# folder; no system configuration is changed and no system service started).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
count=${2:-40}
batch=$build/src/marquetta-batch
make_photos=$build/bench/bench_make_photos
shards=2
for program in "$batch" "$make_photos"; do
    if [[ ! -x $program ]]; then
        echo "missing $program: build it first (cmake --build --preset release --target" \
             "marquetta-batch bench_make_photos)" >&2
        exit 2
    fi
done

missing=()
command -v sshd >/dev/null || [[ -x /usr/sbin/sshd ]] || missing+=(openssh-server)
command -v parallel >/dev/null || missing+=(parallel)
command -v ssh >/dev/null || missing+=(openssh-client)
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
    $SUDO apt-get update -qq
    # policy-rc.d answers 101: the package must not start the system's sshd.
    policy=/usr/sbin/policy-rc.d
    made_policy=""
    if [[ ! -e $policy ]]; then
        printf '#!/bin/sh\nexit 101\n' | $SUDO tee $policy >/dev/null
        $SUDO chmod +x $policy
        made_policy=1
    fi
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
    if [[ -n $made_policy ]]; then $SUDO rm -f $policy; fi
fi

work=$(mktemp -d /tmp/marquetta-demo.XXXXXX)
sshd_pid=""
cleanup() {
    if [[ -n $sshd_pid ]]; then kill "$sshd_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# Throw-away keys: the server's host key and the one user key it accepts.
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$work/user_key"
cp "$work/user_key.pub" "$work/authorized_keys"
chmod 600 "$work/authorized_keys"

# A free loopback port.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
user=$(id -un)
cat >"$work/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $port
HostKey $work/host_key
PidFile $work/sshd.pid
AuthorizedKeysFile $work/authorized_keys
PasswordAuthentication no
KbdInteractiveAuthentication no
PubkeyAuthentication yes
PermitRootLogin prohibit-password
AllowUsers $user
StrictModes no
UsePAM no
MaxStartups 20
LogLevel ERROR
EOF
# sshd started as root needs its privilege separation folder.
if [[ $(id -u) -eq 0 ]]; then mkdir -p /run/sshd; fi
sshd=$(command -v sshd || echo /usr/sbin/sshd)
"$sshd" -D -e -f "$work/sshd_config" 2>"$work/sshd.log" &
sshd_pid=$!

# Two host names for the one server: parallel sees two machines.
cat >"$work/ssh_config" <<EOF
Host demo-host-a demo-host-b
    HostName 127.0.0.1
    Port $port
    User $user
    IdentityFile $work/user_key
    IdentitiesOnly yes
    UserKnownHostsFile $work/known_hosts
    StrictHostKeyChecking accept-new
    BatchMode yes
EOF
for attempt in $(seq 50); do
    if ssh -F "$work/ssh_config" demo-host-a true 2>/dev/null; then break; fi
    if ((attempt == 50)); then
        echo "the ssh server on port $port did not answer:" >&2
        cat "$work/sshd.log" >&2
        exit 1
    fi
    sleep 0.1
done
ssh -F "$work/ssh_config" demo-host-b true
echo "sshd on 127.0.0.1:$port (pid $sshd_pid); logins demo-host-a and demo-host-b as $user"

# The corpus, and a copy for the single local run.
"$make_photos" "$work/shared" "$count" 320 240
cp -r "$work/shared" "$work/local"
# The style travels as a settings file on the shared volume, options over it.
printf '[Options]\n' >"$work/style.ini"
style=(--settings "$work/style.ini" --font "DejaVu Sans" --text "(c) Marquetta demo" --size 18
       --skip-stamped)

# The distributed run: every job gets the whole list on standard input
# (--pipe --tee) and keeps its shard; the sshlogins take one job each.
start=$(date +%s%N)
find "$work/shared" -name '*.jpg' -print0 | sort -z |
    parallel --pipe --tee --jobs 1 --ssh "ssh -F $work/ssh_config" \
        --sshlogin demo-host-a,demo-host-b --joblog "$work/joblog" --tag --line-buffer \
        "$batch" "${style[@]@Q}" --quiet --files-from - --null \
        --shard "{}/$shards" --report "$work/report-{}.jsonl" \
        ::: $(seq 0 $((shards - 1)))
end=$(date +%s%N)
echo "distributed run: $(((end - start) / 1000000)) ms; parallel's job log:"
cut -f 1,2,4,7,9- "$work/joblog" | sed 's/^/  /'


"$batch" "${style[@]}" --quiet --report "$work/local.jsonl" "$work/local"

status=0
echo "reports:"
for ((k = 0; k < shards; k++)); do
    echo "  shard $k/$shards: $(grep -c '"status":"written"' "$work/report-$k.jsonl") written," \
         "summary $(grep '"summary"' "$work/report-$k.jsonl")"
done

# Every source exactly once over all reports.
grep -h '"path"' "$work"/report-*.jsonl | sed 's/.*"path":"\([^"]*\)".*/\1/' | sort >"$work/reported"
find "$work/shared" -name 'p*.jpg' | sort >"$work/sources"
duplicates=$(uniq -d "$work/reported" | wc -l)
if [[ $duplicates -ne 0 ]] || ! cmp -s "$work/reported" "$work/sources"; then
    echo "FAIL: the reports do not name every source exactly once" >&2
    diff "$work/reported" "$work/sources" >&2 || true
    status=1
else
    echo "every source exactly once: $(wc -l <"$work/reported") sources in $shards reports"
fi
if grep -h '"status"' "$work"/report-*.jsonl | grep -qv '"status":"written"'; then
    echo "FAIL: some sources were not written" >&2
    status=1
fi

# Byte for byte what the single local run wrote, and no file more or less.
if diff -r "$work/shared" "$work/local" >"$work/diff"; then
    echo "results identical to a single local run: $(ls "$work/local" | wc -l) files compared"
else
    echo "FAIL: the results differ from a single local run:" >&2
    cat "$work/diff" >&2
    status=1
fi

# A second distributed run leaves every stamped picture alone.
find "$work/shared" -name '*.jpg' -print0 | sort -z |
    parallel --pipe --tee --jobs 1 --ssh "ssh -F $work/ssh_config" \
        --sshlogin demo-host-a,demo-host-b \
        "$batch" "${style[@]@Q}" --quiet --files-from - --null \
        --shard "{}/$shards" --report "$work/again-{}.jsonl" ::: $(seq 0 $((shards - 1)))
skipped=$(cat "$work"/again-*.jsonl | grep -c '"status":"skipped"' || true)
echo "run again: $skipped of $count sources skipped as already stamped"
if [[ $skipped -ne $count ]] || ! diff -r "$work/shared" "$work/local" >/dev/null; then
    echo "FAIL: the second run changed stamped pictures" >&2
    status=1
fi

if [[ $status -eq 0 ]]; then echo "distributed demo: OK"; else echo "distributed demo: FAILED"; fi
exit $status
