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

# No run path, built or installed, has an empty entry: the loader would take
# it for the working directory and load a library of the right name from
# wherever a program happens to run.
for file in "$build"/lib/*.so* "$build"/bin/flatfile "$libdir"/*.so* "$prefix"/bin/*; do
  [ -L "$file" ] && continue
  runpath=$(readelf -d "$file" 2>/dev/null | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [ -z "$runpath" ] && continue
  case ":$runpath:" in *::*) fail "$file has an empty run path entry: [$runpath]" ;; esac
done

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
# The driver binds the engine the program linked, which it finds among the
# loaded modules, and never a second one: not a decoy of the engine's name
# in the working directory (searched first), nor one beside a copy of the
# driver loaded from elsewhere (its run path). A decoy is a library without
# the engine's exports, so binding it would fail every call.
mkdir -p "$scratch/decoy" "$scratch/elsewhere"
cp "$libdir/libormcs01.so" "$scratch/decoy/libormix01.so"
cp "$examples/customers.txt" "$examples/customers.sch" "$scratch/decoy/"
out=$(cd "$scratch/decoy" && "$scratch/with-pkg-config/host_example" customers.txt) || fail "with a decoy engine: $out"
grep -qx "10 records" <<<"$out" || fail "with a decoy engine: $out"

cp -L "$libdir/libormflt01.so" "$libdir/libormkrb01.so" "$libdir/libormcs01.so" "$scratch/elsewhere/"
cp "$libdir/libormcs01.so" "$scratch/elsewhere/libormix01.so"
cat >"$scratch/probe.c" <<'PROBE'
#include <ormflt01/ormflt01.h>
#include <stdio.h>
/* Loads the driver from the path given, opens the table given, reads one
 * record; prints the first failing result code. */
int main(int argc, char** argv) {
  OrmDriverObject* driver;
  OrmEngineDatabase* database;
  OrmCursorObject* cursor;
  char record[512];
  uint16_t code;
  if (argc != 4) return 2;
  if ((code = EngHostDriverLoad(argv[1], &driver)) != ORM_OK) return printf("load %04X\n", code), 1;
  if ((code = EngHostDatabaseOpen(argv[2], &database)) != ORM_OK) return printf("database %04X\n", code), 1;
  code = driver->ops->openTable(driver, database, argv[3], "FLATFILE", NULL, NULL, 0, 1, 1, 0, 0, &cursor);
  if (code != ORM_OK) return printf("open %04X\n", code), 1;
  code = cursor->ops->nextRecord(cursor, 0, record, NULL);
  cursor->ops->close(cursor);
  EngHostDatabaseClose(database);
  EngHostDriverUnload(driver);
  printf("next %04X\n", code);
  return code == ORM_OK ? 0 : 1;
}
PROBE
# shellcheck disable=SC2046,SC2086
"$cc" -std=c99 $cflags $(pkg-config --cflags ormflt01) "$scratch/probe.c" -o "$scratch/probe" \
  $(pkg-config --libs ormflt01) -Wl,-rpath,"$(pkg-config --variable=libdir ormflt01)" $ldflags
out=$("$scratch/probe" "$scratch/elsewhere/libormflt01.so" "$scratch/decoy" "$scratch/decoy/customers.txt") ||
  fail "a driver loaded from elsewhere bound another engine: $out"

driver=$(pkg-config --variable=driver ormflt01)
[ -e "$driver" ] || fail "pkg-config names a driver that is not there: $driver"

# The installed tool finds its libraries and the driver on its own.
mkdir -p "$scratch/tool" && cp "$examples/customers.txt" "$examples/customers.sch" "$scratch/tool/"
out=$("$prefix/bin/flatfile" show "$scratch/tool/customers.txt")
grep -q "Margaret Hamilton" <<<"$out" || fail "the installed tool: $out"
# The installed SQLite extension loads the engine and the driver beside it
# (not in a sanitizer build: the sqlite3 program carries no sanitizer runtime).
if [ -z "$cflags" ]; then
  out=$(cd "$scratch/tool" && sqlite3 :memory: ".load $libdir/libflatfile" \
    "CREATE VIRTUAL TABLE c USING flatfile('customers.txt');" "SELECT NAME FROM c WHERE CUSTNO = 10;")
  [ "$out" = "Margaret Hamilton" ] || fail "the installed SQLite extension: $out"
fi
echo "install_test: passed"
