#!/bin/bash
# Builds the Debian package of Marquetta (build/package/marquetta_*.deb) and
# checks it: the files are in it, its dependencies are declared, and the
# programs run from the unpacked tree with nothing but the system's libraries.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --package

build=build/package
# Installing must not build the tests and benchmarks: only the programs and
# the manual page go into the package.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target marquetta marquetta-batch manual-pages package-documents
rm -f "$build"/marquetta_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/marquetta_*.deb)
echo "Built $deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

id=org.example.marquetta
for file in usr/bin/marquetta usr/bin/marquetta-batch \
    usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/$id.svg \
    usr/share/bash-completion/completions/marquetta-batch \
    usr/share/man/man1/marquetta-batch.1.gz usr/share/man/man1/marquetta.1.gz \
    usr/share/doc/marquetta/copyright usr/share/doc/marquetta/changelog.gz; do
    [[ -f $root/$file ]] || fail "$file is not in the package"
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo libspng0 libtiff6 libwebp7 libheif1 libqt6svg6; do
    grep -q "$library" <<<"$depends" || fail "the package does not depend on $library"
done

QT_QPA_PLATFORM=offscreen "$root/usr/bin/marquetta-batch" --version || fail "marquetta-batch --version"
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli"

if command -v lintian >/dev/null; then
    echo "lintian says (for information):"
    lintian --tag-display-limit 0 "$deb" || true
fi

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "Package checked. Install it with: apt-get install ./$deb"
