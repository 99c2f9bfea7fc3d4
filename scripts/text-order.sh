#!/usr/bin/env bash
# Regenerates cmake/text-order.txt: the functions a transform of real code
# executes (ours and the C and C++ runtime's), which the release link places
# side by side so that a run maps few pages of program text.
# Needs valgrind and the corpus. Usage: scripts/text-order.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${TOLVIK_CORPUS_DIR:-$root/../shared/corpus}
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVIK_TESTS=OFF >/dev/null
cmake --build "$root/build/release" >/dev/null
tolvik=$root/build/release/tolvik
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Each run's profile is kept apart (its name says which kind of input it
# read), so that the list can put the functions of one kind of run together.
for f in three.core.js react-dom.development.js typescript.js Schema.ts effect-internal.ts popoverNext.test.tsx; do
  kind=js
  case $f in *.tsx) kind=tsx ;; *.ts) kind=ts ;; esac
  (cd "$corpus/large" && valgrind --tool=callgrind --dump-instr=yes --callgrind-out-file="$scratch/$kind.$f.cg" \
    "$tolvik" --resolve disable "$f" >/dev/null 2>&1)
done
# A tree of files written to an output directory, fresh and over the old
# output, and the same tree built from its entry point.
tree=$corpus/lodash-es
mapfile -t tree_files < <(cd "$tree" && find . -name '*.js' | sed 's|^\./||' | sort)
for pass in fresh over-old; do
  (cd "$tree" && valgrind --tool=callgrind --dump-instr=yes --callgrind-out-file="$scratch/tree.$pass.cg" \
    "$tolvik" --resolve disable --outdir "$scratch/tree-out" "${tree_files[@]}" >/dev/null 2>&1)
done
(cd "$tree" && valgrind --tool=callgrind --dump-instr=yes --callgrind-out-file="$scratch/tree.build.cg" \
  "$tolvik" --resolve dev --outdir "$scratch/build-out" lodash.js >/dev/null 2>&1)
nm -n --defined-only "$tolvik" > "$scratch/symbols"

out=$root/cmake/text-order.txt
{
  echo "# Functions that transforms of real code execute, for the release link's"
  echo "# --symbol-ordering-file. Made by scripts/text-order.sh; names that no longer"
  echo "# exist are skipped by the linker, so a stale list only costs some locality."
  python3 - "$scratch" <<'PY'
import bisect, glob, re, sys
scratch = sys.argv[1]
rows = []
for line in open(f"{scratch}/symbols"):
    parts = line.split()
    if len(parts) == 3 and parts[1] in "tTwWiI":
        rows.append((int(parts[0], 16), parts[2]))
starts = [r[0] for r in rows]
# The kinds of run (js, ts, tsx: one file to standard output; tree: files
# written to a directory) that executed each function.
kinds_of = {}
for path in glob.glob(f"{scratch}/*.cg"):
    kind = path.rsplit("/", 1)[1].split(".", 1)[0]
    at = 0
    for line in open(path):
        if line.startswith("0x"):
            at = int(line.split()[0], 16)
        elif line[:1] in "+-" and re.match(r"^[+-]\d+\s", line):
            at += int(line.split()[0])
        else:
            continue
        i = bisect.bisect_right(starts, at) - 1
        if i >= 0:
            kinds_of.setdefault(rows[i][1], set()).add(kind)
# The C library picks string functions by processor: keep every variant of
# those the run used, so another machine's choice is near the rest too.
all_names = {name for _, name in rows}
for name, kinds in list(kinds_of.items()):
    m = re.match(r"^(__(?:mem|str|wmem|wcs|raw)[a-z]*?)_(?:avx|evex|sse|erms)", name)
    if m:
        for other in all_names:
            if other.startswith(m.group(1) + "_"):
                kinds_of.setdefault(other, set()).update(kinds)
# Grouped by the kinds of one-file run that execute them, in an order that
# keeps the functions of a JavaScript run in one stretch and those of a
# TypeScript run in another (they share the middle): a run then maps few
# 64 KB windows of text. What only the tree runs execute (writing files,
# resolving) comes first, apart. Within a group, by name.
group_order = [set(), {"js", "tsx"}, {"js"}, {"js", "ts"}, {"js", "ts", "tsx"}, {"ts", "tsx"}, {"ts"}, {"tsx"}]
def key(name):
    kinds = kinds_of[name] - {"tree"}
    return (group_order.index(kinds), name)
print("\n".join(sorted(kinds_of, key=key)))
PY
} > "$out"
echo "wrote $(grep -vc '^#' "$out") names to $out"
