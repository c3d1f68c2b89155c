#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian machine:
# the compilers, CMake, pkg-config (the install test builds with it),
# GoogleTest, Google Benchmark, CLI11 and SQLite (library, headers and
# shell). Does nothing when everything is there already.
set -euo pipefail
packages=(cmake make gcc g++ clang pkg-config libclang-rt-14-dev python3 libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev libsqlite3-dev sqlite3)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
