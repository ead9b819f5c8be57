#!/bin/bash
# The container recipe built and run on this machine, with no image registry:
# a Debian 12 base image made from Debian's own packages (debootstrap into a
# folder, imported with podman and named debian:12, the name docs/Containerfile
# starts from), then docs/Containerfile built as it is from this source tree,
# and marquetta-batch run in the image on a bind-mounted folder. It checks that
# the container's results are byte for byte those of the local build.
#
# usage: scripts/container-demo.sh [BUILD=build/release] [COUNT=12]
#
# Needs root. Installs podman, buildah, runc and debootstrap with apt when
# missing.
# The images and the containers live in a storage of their own in a scratch
# folder (the system's container storage is not touched), removed at the end,
# also when interrupted. The build takes a while: it compiles the whole project
# inside the container.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
count=${2:-12}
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
    echo "run as root: debootstrap and the container engine need it" >&2
    exit 2
fi

missing=()
command -v podman >/dev/null || missing+=(podman)
command -v buildah >/dev/null || missing+=(buildah)
command -v debootstrap >/dev/null || missing+=(debootstrap)
command -v runc >/dev/null || missing+=(runc)
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

# Debian's mirror as apt on this machine reaches it: the base image and the
# packages the recipe installs come from the same place, at the same versions.
site_of() {
    apt-get indextargets --format '$(SITE) $(RELEASE)' 'Identifier: Packages' |
        awk -v suite="$1" '$2 == suite { print $1; exit }'
}
mirror=$(site_of bookworm)
if [[ -z $mirror ]]; then
    apt-get update -qq
    mirror=$(site_of bookworm)
fi
security=$(site_of bookworm-security)
if [[ -z $mirror ]]; then
    echo "no apt source for Debian 12 (bookworm) on this machine" >&2
    exit 2
fi

work=$(mktemp -d /var/tmp/marquetta-container.XXXXXX)
# Podman with a storage of its own; cgroupfs and a file for events, since this
# machine need not run systemd; runc, since crun refuses a machine with cgroups
# v1 and v2 mounted side by side ("cgroups in hybrid mode not supported").
podman=(podman --root "$work/storage" --runroot "$work/run" --cgroup-manager=cgroupfs
        --events-backend=file --runtime=runc)
cleanup() {
    "${podman[@]}" system reset --force >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

step() { echo "== $*"; }
elapsed() { echo "   ($(($(date +%s) - $1)) s)"; }

step "debootstrap bookworm from $mirror"
start=$(date +%s)
debootstrap --variant=minbase bookworm "$work/rootfs" "$mirror" >"$work/debootstrap.log" 2>&1 || {
    tail -20 "$work/debootstrap.log" >&2
    exit 1
}
{
    echo "deb $mirror bookworm main"
    echo "deb $mirror bookworm-updates main"
    if [[ -n $security ]]; then echo "deb $security bookworm-security main"; fi
} >"$work/rootfs/etc/apt/sources.list"
rm -rf "$work/rootfs/var/cache/apt/archives/"*.deb "$work/rootfs/var/lib/apt/lists/"*
elapsed "$start"

step "podman import as debian:12"
start=$(date +%s)
tar -C "$work/rootfs" -c . | "${podman[@]}" import - localhost/debian:12 >"$work/import.log" 2>&1 || {
    cat "$work/import.log" >&2
    exit 1
}
rm -rf "$work/rootfs"
# The name an unqualified debian:12 resolves to, so that the recipe's FROM finds
# the imported image and nothing is pulled.
"${podman[@]}" tag localhost/debian:12 docker.io/library/debian:12
"${podman[@]}" images --format '   {{.Repository}}:{{.Tag}} {{.ID}} {{.Size}}'
elapsed "$start"

step "podman build -f docs/Containerfile -t marquetta"
start=$(date +%s)
if ! "${podman[@]}" build --pull=never --network=host -f "$root/docs/Containerfile" \
        -t localhost/marquetta "$root" >"$work/build.log" 2>&1; then
    tail -30 "$work/build.log" >&2
    echo "FAIL: podman build" >&2
    exit 1
fi
grep -E '^(\[[0-9]/[0-9]\] )?(STEP|COMMIT)' "$work/build.log" | sed 's/^/   /' || true
"${podman[@]}" images --format '   {{.Repository}}:{{.Tag}} {{.ID}} {{.Size}}' localhost/marquetta
elapsed "$start"

# The corpus, one copy for the container and one for the local build.
"$make_photos" "$work/in-container" "$count" 320 240
cp -r "$work/in-container" "$work/local"
printf '[Options]\nFontName=DejaVu Sans\nEdtString=(c) Marquetta container demo\nUDFontSize=18\n' \
    >"$work/style.ini"
cp "$work/style.ini" "$work/in-container/style.ini"
cp "$work/style.ini" "$work/local/style.ini"

step "marquetta-batch in the container on a bind-mounted folder"
start=$(date +%s)
# Podman asks for higher limits of open files and processes than this machine
# lets a process raise itself to (no CAP_SYS_RESOURCE: "error setting rlimit
# type 7: operation not permitted"); modest ones are plenty here.
run=("${podman[@]}" run --rm --network=none --ulimit nofile=1024:1024 --ulimit nproc=4096:4096
     -v "$work/in-container:/photos" localhost/marquetta)
"${run[@]}" --version
"${run[@]}" --settings /photos/style.ini --quiet --report /photos/report.jsonl /photos
elapsed "$start"
"$batch" --settings "$work/local/style.ini" --quiet --report "$work/local/report.jsonl" \
    "$work/local"

status=0
written=$(grep -c '"status":"written"' "$work/in-container/report.jsonl" || true)
echo "container report: $written written, summary $(grep '"summary"' "$work/in-container/report.jsonl")"
if [[ $written -ne $count ]]; then
    echo "FAIL: the container wrote $written of $count sources" >&2
    status=1
fi
# The reports name /photos in one and the local folder in the other.
if diff -r -x report.jsonl "$work/in-container" "$work/local" >"$work/diff"; then
    echo "results identical to the local build's: $(find "$work/local" -name '*.jpg' | wc -l)" \
         "pictures compared"
else
    echo "FAIL: the container's results differ from the local build's:" >&2
    cat "$work/diff" >&2
    status=1
fi

if [[ $status -eq 0 ]]; then echo "container demo: OK"; else echo "container demo: FAILED"; fi
exit $status
