#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent and quiet when
# everything is already present; `apt-get update` runs only when something is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # wire format and codecs
  flatbuffers-compiler libflatbuffers-dev liblzma-dev zlib1g-dev libssl-dev
  # text
  libicu-dev libfmt-dev libpcre2-dev nlohmann-json3-dev
  # math
  libglm-dev
  # navigation meshes
  librecast-dev
  # storage and network
  libsqlite3-dev libcurl4-openssl-dev libboost1.81-dev
  # UI elements: templates, text shaping, line breaks, right-to-left, fonts
  libpugixml-dev libfreetype-dev libharfbuzz-dev libfribidi-dev libunibreak-dev libpng-dev fonts-noto-core fonts-noto-color-emoji
  # graphics and image codecs
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev
  libpng-dev libjpeg62-turbo-dev libwebp-dev libgif-dev
  # SVG rasterising of the native picture library
  librsvg2-dev libcairo2-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
