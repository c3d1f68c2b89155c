#!/usr/bin/env bash
# Installs the build into a scratch prefix outside the source tree, moves
# the installed tree elsewhere (the package must not depend on where it was
# installed), then builds the installed example host program against it,
# once with CMake (find_package) and once with pkg-config, and runs both
# and the installed tool. Nothing from the build or source tree is on any
# search path.
#   install_test.sh CMAKE BUILD_DIR C_COMPILER "C_FLAGS" "LINK_FLAGS" CHECKS_SCRIPT
set -euo pipefail
cmake=$1 build=$2 cc=$3 cflags=$4 ldflags=$5 checks=$6
fail() { echo "install_test: $*" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/ormflt01-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
unset LD_LIBRARY_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH
export ORMIX_WININI="$scratch/win.ini"  # no DLLPATH: nothing but the run paths
cd "$scratch"

"$cmake" --install "$build" --prefix "$scratch/staged" >/dev/null
mv "$scratch/staged" "$scratch/prefix"
prefix=$scratch/prefix

pc=$(find "$prefix" -name ormflt01.pc)
[ -n "$pc" ] || fail "no ormflt01.pc installed"
libdir=$(dirname "$(dirname "$pc")")
for lib in libormflt01.so libormix01.so libormkrb01.so libormcs01.so; do
  [ -e "$libdir/$lib" ] || fail "$lib is not installed in $libdir"
done
[ -f "$prefix/include/ormflt01/ormflt01.h" ] || fail "the C header is not installed"
[ ! -e "$prefix/include/orm/platform.h" ] || fail "an internal header is installed"
examples=$(find "$prefix" -type d -path '*/examples' | head -n 1)
[ -f "$examples/host/host_example.c" ] || fail "the example sources are not installed"

# With CMake: the installed example's own CMakeLists finds the package.
"$cmake" -S "$examples/host" -B "$scratch/with-cmake" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$cflags -Wall -Wextra -Werror -pedantic" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >"$scratch/cmake.log" 2>&1 || { cat "$scratch/cmake.log"; fail "configure"; }
"$cmake" --build "$scratch/with-cmake" >>"$scratch/cmake.log" 2>&1 || { cat "$scratch/cmake.log"; fail "build"; }
"$checks" "$scratch/with-cmake/host_example" "$examples" "$scratch/tables-cmake"

# With pkg-config: one compiler line.
export PKG_CONFIG_PATH=$(dirname "$pc")
[ "$(pkg-config --modversion ormflt01)" != "" ] || fail "pkg-config does not know ormflt01"
mkdir -p "$scratch/with-pkg-config"
# shellcheck disable=SC2046,SC2086
"$cc" -std=c99 -Wall -Wextra -Werror -pedantic $cflags $(pkg-config --cflags ormflt01) \
  "$examples/host/host_example.c" -o "$scratch/with-pkg-config/host_example" \
  $(pkg-config --libs ormflt01) -Wl,-rpath,"$(pkg-config --variable=libdir ormflt01)" $ldflags
"$checks" "$scratch/with-pkg-config/host_example" "$examples" "$scratch/tables-pkg-config"
driver=$(pkg-config --variable=driver ormflt01)
[ -e "$driver" ] || fail "pkg-config names a driver that is not there: $driver"

# The installed tool finds its libraries and the driver on its own.
mkdir -p "$scratch/tool" && cp "$examples/customers.txt" "$examples/customers.sch" "$scratch/tool/"
out=$("$prefix/bin/flatfile" show "$scratch/tool/customers.txt")
grep -q "Margaret Hamilton" <<<"$out" || fail "the installed tool: $out"
echo "install_test: passed"
