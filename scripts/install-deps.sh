#!/bin/bash
# Installs with apt whatever the build (and, with --test, the tests) need and is
# still missing. Safe to run again: it does nothing when everything is there.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev libjpeg62-turbo-dev libspng-dev
          libtiff-dev libwebp-dev libheif-dev libswscale-dev
          libexiv2-dev fonts-dejavu-core fonts-liberation2
          qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools)
if [[ "${1:-}" == "--test" ]]; then
    packages+=(qpdf poppler-utils xvfb xauth libjpeg-turbo-progs desktop-file-utils appstream help2man
               libimage-exiftool-perl icc-profiles-free imagemagick)
fi
# The Debian package: its manual page, its dependency scan and the checks.
if [[ "${1:-}" == "--package" ]]; then
    packages+=(help2man dpkg-dev fakeroot desktop-file-utils appstream lintian)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi
