#!/usr/bin/env bash
# Memory of the flatfile tool over a large generated table: the peak
# resident size of each streaming verb at 100,000 and at ten times as many
# records. A tool that streams stays flat; one that holds its rows grows
# with the table. Exits non-zero when a verb's peak grows by more than
# 8 MiB from the small table to the large one.
#
#   bench/tool_memory.sh [BUILD_DIR]     (default: build)
set -euo pipefail
build=${1:-build}
tool="$build/bin/flatfile"
[ -x "$tool" ] || { echo "tool_memory: no $tool; build first" >&2; exit 2; }
work=$(mktemp -d /tmp/flatfile-memory-XXXXXX)
trap 'rm -rf "$work"' EXIT

make_table() {  # rows name
  printf '[%s]\r\nFiletype=Fixed\r\nField1=ID,Long Integer,08,00,00\r\nField2=NAME,Char,20,00,08\r\nField3=AMOUNT,Float,10,02,28\r\nField4=PAID,Bool,01,00,38\r\nField5=DAY,Date,10,00,39\r\n' \
    "$(echo "$2" | tr a-z A-Z)" > "$work/$2.sch"
  awk -v n="$1" 'BEGIN { for (i = 1; i <= n; i++)
    printf "%8d%-20s%10.2f%s%02d/%02d/19%02d\r\n", i, "name " i, (i % 100000) / 7.0, (i % 2 ? "T" : "F"),
           i % 12 + 1, i % 28 + 1, i % 100 }' > "$work/$2.txt"
}

peak() {  # peak resident KiB of one run, output discarded
  python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
}

make_table 100000 small
make_table 1000000 large
status=0
printf '%-28s %12s %12s\n' verb "100k rows KiB" "1M rows KiB"
for verb in "show --no-progress" "export --format csv" "export --format json" "count" "check" \
            "show --no-progress -w AMOUNT>1000" ; do
  read -r -a args <<< "$verb"
  small=$(peak "$tool" "${args[0]}" "$work/small.txt" "${args[@]:1}")
  large=$(peak "$tool" "${args[0]}" "$work/large.txt" "${args[@]:1}")
  printf '%-28s %12s %12s\n' "$verb" "$small" "$large"
  if [ $((large - small)) -gt 8192 ]; then
    echo "tool_memory: $verb grows by $((large - small)) KiB" >&2
    status=1
  fi
done
exit $status
