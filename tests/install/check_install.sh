#!/bin/bash
# Installs a build into a scratch prefix and checks what a user's system gets:
# both programs, the desktop entry, the AppStream file, the icon, the bash
# completion, the window's German translation and (when help2man made it) the
# manual page.
# Usage: check_install.sh BUILD_DIR with-man|without-man
set -uo pipefail

build=$1
man=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
    cat "$prefix.log"
    rm -f "$prefix.log"
    echo "FAIL: cmake --install"
    exit 1
fi
rm -f "$prefix.log"

id=org.example.marquetta
expected=(
    bin/marquetta
    bin/marquetta-batch
    share/applications/$id.desktop
    share/metainfo/$id.metainfo.xml
    share/icons/hicolor/scalable/apps/$id.svg
    share/bash-completion/completions/marquetta-batch
    share/man/man1/marquetta.1.gz
    share/doc/marquetta/copyright
    share/doc/marquetta/changelog.gz
    share/marquetta/translations/marquetta_de.qm
)
[[ $man == with-man ]] && expected+=(share/man/man1/marquetta-batch.1.gz)
for file in "${expected[@]}"; do
    [[ -f $prefix/$file ]] || fail "$file is not installed"
done
for program in marquetta marquetta-batch; do
    [[ -x $prefix/bin/$program ]] || fail "bin/$program is not executable"
done

# The translation is where the installed window looks (bin/../share/...) and
# holds the German texts.
lconvert=/usr/lib/qt6/bin/lconvert
if [[ -x $lconvert && -f $prefix/share/marquetta/translations/marquetta_de.qm ]]; then
    german=$("$lconvert" -i "$prefix/share/marquetta/translations/marquetta_de.qm" -of ts -o - 2>&1)
    grep -qF "<translation>Wasserzeichen-Einstellungen</translation>" <<<"$german" ||
        fail "the installed German translation does not translate the window"
fi

version=$("$prefix/bin/marquetta-batch" --version) || fail "marquetta-batch --version failed"
[[ $version == "marquetta-batch "[0-9]* ]] || fail "marquetta-batch --version said: $version"

# An installed program keeps its settings in the user's configuration folder,
# never beside itself.
pictures=$(mktemp -d -p "$prefix")
said=$(XDG_CONFIG_HOME="$prefix/config" "$prefix/bin/marquetta-batch" --dry-run "$pictures" 2>&1)
grep -qF "no settings file \"$prefix/config/marquetta/marquetta.ini\"" <<<"$said" ||
    fail "the installed marquetta-batch does not read the per-user settings file: $said"
[[ -d $prefix/config/marquetta ]] || fail "the per-user settings folder was not made"

# The desktop entry, the AppStream file and the icon name the same component.
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "the desktop entry names another icon"
# A file manager's "Open with" hands the chosen files to the window.
grep -qx "Exec=marquetta %F" "$prefix/share/applications/$id.desktop" ||
    fail "the desktop entry starts another program, or not with the files chosen"
for type in image/jpeg image/bmp image/png image/tiff image/webp image/heif image/avif; do
    grep -q "^MimeType=.*\b$type;" "$prefix/share/applications/$id.desktop" ||
        fail "the desktop entry does not offer to open $type"
done
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
    "$prefix/share/metainfo/$id.metainfo.xml" || fail "the AppStream file names another desktop entry"
grep -q "<svg" "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "the icon is not an SVG picture"

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
else
    echo "desktop-file-validate not installed: the desktop entry is not validated"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" ||
        fail "appstreamcli validate"
else
    echo "appstreamcli not installed: the AppStream file is not validated"
fi

if [[ $man == with-man ]]; then
    page=$(gzip -dc "$prefix/share/man/man1/marquetta-batch.1.gz") || fail "the manual page is not gzip"
    grep -q '^\.TH MARQUETTA-BATCH "1"' <<<"$page" || fail "the manual page has no title line"
    grep -q 'format' <<<"$page" || fail "the manual page does not list --format"
fi

# The completion offers the options of the installed program's --help and
# the fixed choices of an option.
complete() {
    bash -c '
        complete() { :; }
        compopt() { :; }
        source "$1"
        shift
        COMP_WORDS=("$@")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _marquetta_batch
        printf "%s\n" "${COMPREPLY[@]}"' _ "$prefix/share/bash-completion/completions/marquetta-batch" "$@"
}
bash -n "$prefix/share/bash-completion/completions/marquetta-batch" || fail "the completion is not valid bash"
[[ $(complete "$prefix/bin/marquetta-batch" --for) == --format ]] || fail "no completion of --for"
[[ $(complete "$prefix/bin/marquetta-batch" --format p | sort | tr '\n' ' ') == "pdf png " ]] ||
    fail "no completion of --format p"
[[ $(complete "$prefix/bin/marquetta-batch" --place bottom- | sort | tr '\n' ' ') == "bottom-left bottom-right " ]] ||
    fail "no completion of --place bottom-"
[[ $(complete "$prefix/bin/marquetta-batch" --smoothing a) == antialias ]] || fail "no completion of --smoothing a"
[[ $(complete "$prefix/bin/marquetta-batch" --j | sort | tr '\n' ' ') == "--jobs --jpeg " ]] ||
    fail "no completion of --j"
[[ $(complete "$prefix/bin/marquetta-batch" --jpeg e) == exact ]] || fail "no completion of --jpeg e"
[[ $(complete "$prefix/bin/marquetta-batch" --rotate-about t) == text ]] ||
    fail "no completion of --rotate-about t"

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "installed tree complete"
