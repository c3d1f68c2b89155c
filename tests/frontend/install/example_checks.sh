#!/usr/bin/env bash
# Runs an example host program the way its users do, on copies of the
# example tables in a directory of its own, and checks what it prints and
# what it writes.
#   example_checks.sh HOST_EXAMPLE EXAMPLES_DIR [WORK_DIR]
# Without WORK_DIR the copies go to a temporary directory, whose path is
# short enough for the driver's 81-character table paths.
set -euo pipefail
program=$1 examples=$2 work=${3:-}
fail() { echo "example_checks: $*" >&2; exit 1; }

if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/ormflt01-example.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
rm -rf "$work" && mkdir -p "$work"
cp "$examples"/customers.txt "$examples"/customers.sch "$examples"/orders.txt "$examples"/orders.sch "$work"/

# Listing: the fields, every record in canonical text, the count.
out=$("$program" "$work/customers.txt")
grep -qx "CUSTOMERS: fixed, 6 fields" <<<"$out" || fail "no field list: $out"
grep -qx "1 | Ada Lovelace | London | 1250.50 | T | 18151210" <<<"$out" || fail "first record: $out"
grep -qx "8 | Frances Allen | Peru |  | T | 19320804" <<<"$out" || fail "blank field: $out"
grep -qx "10 records" <<<"$out" || fail "record count: $out"
cmp -s "$examples/customers.txt" "$work/customers.txt" || fail "listing changed the table"

# Appending to the fixed table: the old lines stay as they were, the new
# line is laid out like them, the end mark follows.
out=$("$program" "$work/customers.txt" 11 "Katherine Johnson" Hampton 123.45 T 19180826)
grep -qx "11 | Katherine Johnson | Hampton | 123.45 | T | 19180826" <<<"$out" || fail "appended record: $out"
grep -qx "11 records, 10 before" <<<"$out" || fail "count after append: $out"
expected=$(mktemp)
{ cat "$examples/customers.txt"; printf '    11Katherine Johnson   Hampton            123.45T08/26/1918\r\n\032'; } >"$expected"
cmp "$expected" "$work/customers.txt" || fail "fixed table after append: $(tail -c 80 "$work/customers.txt" | od -c)"

# And to the delimited one: text in delimiters, a separator inside them.
out=$("$program" "$work/orders.txt" 1009 11 "Trajectory tables, vol. 1" 9.50 19620220)
grep -qx "5 records, 4 before" <<<"$out" || fail "delimited append: $out"
{ cat "$examples/orders.txt"; printf '1009,11,"Trajectory tables, vol. 1",9.50,02/20/1962\r\n\032'; } >"$expected"
cmp "$expected" "$work/orders.txt" || fail "delimited table after append: $(tail -c 80 "$work/orders.txt" | od -c)"
rm -f "$expected"

# A table that is not there: a result code and a failing exit.
if err=$("$program" "$work/missing.txt" 2>&1); then fail "a missing table opened: $err"; fi
grep -q "opening the table: result 0x" <<<"$err" || fail "no failure text: $err"
echo "example_checks: $program passed"
