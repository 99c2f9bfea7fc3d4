#!/usr/bin/env bash
# Development-server benchmark: requests per second with wrk (connection
# close, the server pinned to one core) for
#   - a 70 KB TSX file transpiled on every request (corpus
#     large/popoverNext.test.tsx; its imports resolve to stub files), against
#     a small Node.js server that transpiles each request with oxc-transform;
#   - a small static file, against a small Node.js static server.
# Prints both servers' rates and the two ratios (tolvik / Node.js).
#
# Usage: bench/serve_bench.sh [seconds]
#   TOLVIK=path   use this binary instead of building build/release
#   SERVER_CPU=n  the core the servers run on (default 2); wrk gets others
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-5}
corpus=${TOLVIK_CORPUS_DIR:-$root/../shared/corpus}
server_cpu=${SERVER_CPU:-2}
command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 1; }
command -v node >/dev/null || { echo "node is not installed" >&2; exit 1; }

tolvik=${TOLVIK:+$(readlink -f "$TOLVIK")}
if [ -z "$tolvik" ]; then
  cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVIK_TESTS=OFF >/dev/null
  cmake --build "$root/build/release" >/dev/null
  tolvik=$root/build/release/tolvik
fi

# The peer lives in a scratch directory outside the repository.
peers=${PEERS_DIR:-/tmp/tolvik-bench-peers}
if [ ! -d "$peers/node_modules/oxc-transform" ]; then
  mkdir -p "$peers"
  (cd "$peers" && npm install --silent --no-audit --no-fund oxc-transform >/dev/null 2>&1)
fi

scratch=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# The project: the TSX file where its relative imports find stubs, stub
# packages for its bare imports, and a small static file.
project=$scratch/project
big=src/components/popover-next/popoverNext.test.tsx
mkdir -p "$project/src/common" "$project/src/components/popover-next" "$project/public"
cp "$corpus/large/popoverNext.test.tsx" "$project/$big"
echo 'export const Classes = {}; export const mergeRefs = () => {};' > "$project/src/common/index.ts"
echo 'export const x = 1;' > "$project/src/common/errors.ts"
echo 'export const Button = 0, Dialog = 0, DialogBody = 0, InputGroup = 0, PopupKind = 0, Tooltip = 0;' \
  > "$project/src/components/index.ts"
echo 'export const PopoverNext = 0;' > "$project/src/components/popover-next/popoverNext.tsx"
for pkg in react @testing-library/react @testing-library/user-event @blueprintjs/test-commons; do
  mkdir -p "$project/node_modules/$pkg"
  printf '{"name": "%s", "version": "1.0.0", "type": "module", "main": "index.js"}\n' "$pkg" \
    > "$project/node_modules/$pkg/package.json"
  echo 'export default {};' > "$project/node_modules/$pkg/index.js"
done
echo 'export const afterAll = 0;' > "$project/node_modules/@blueprintjs/test-commons/vitest.js"
echo 'export const jsxDEV = 0;' > "$project/node_modules/react/jsx-dev-runtime.js"
head -c 1500 "$corpus/README.md" > "$project/public/small.txt"

cat > "$scratch/node_transpile.mjs" <<'JS'
import http from "node:http";
import fs from "node:fs";
import { createRequire } from "node:module";
const require = createRequire(process.argv[2] + "/");
const oxc = require("oxc-transform");
const transform = oxc.transformSync || oxc.transform;
const [, , , dir, port] = process.argv;
http.createServer((req, res) => {
  const file = dir + decodeURIComponent(req.url.split("?")[0]);
  fs.readFile(file, "utf8", (err, text) => {
    if (err) { res.writeHead(404); res.end(); return; }
    const out = transform(file, text, { jsx: { development: true } });
    res.writeHead(200, { "Content-Type": "text/javascript;charset=utf-8" });
    res.end(out.code);
  });
}).listen(Number(port), "127.0.0.1");
JS
cat > "$scratch/node_static.mjs" <<'JS'
import http from "node:http";
import fs from "node:fs";
const [, , dir, port] = process.argv;
http.createServer((req, res) => {
  fs.readFile(dir + decodeURIComponent(req.url.split("?")[0]), (err, bytes) => {
    if (err) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { "Content-Type": "text/plain" });
    res.end(bytes);
  });
}).listen(Number(port), "127.0.0.1");
JS

wait_for() {  # url
  for _ in $(seq 200); do
    curl -sf -o /dev/null "$1" && return 0
    sleep 0.05
  done
  echo "no answer from $1" >&2
  exit 1
}
wrk_cpus=$(( server_cpu + 1 ))-$(( server_cpu + 2 ))
rate() {  # url -> requests per second
  taskset -c "$wrk_cpus" wrk -t2 -c16 -d"${seconds}s" -H "Connection: close" "$1" 2>/dev/null |
    awk '/Requests\/sec/ {print $2}'
}
check_ok() {  # url -> fails unless the answer is 200
  local code
  code=$(curl -s -o /dev/null -w '%{http_code}' "$1")
  [ "$code" = 200 ] || { echo "$1 answered $code" >&2; exit 1; }
}

(cd "$project" && exec taskset -c "$server_cpu" "$tolvik" --serve "$big" >/dev/null 2>"$scratch/tolvik.err") &
pids+=($!)
wait_for http://127.0.0.1:9000/small.txt
check_ok "http://127.0.0.1:9000/$big"
if [ -s "$scratch/tolvik.err" ]; then echo "tolvik reported:" >&2; cat "$scratch/tolvik.err" >&2; exit 1; fi
tolvik_tsx=$(rate "http://127.0.0.1:9000/$big")
tolvik_static=$(rate http://127.0.0.1:9000/small.txt)

taskset -c "$server_cpu" node "$scratch/node_transpile.mjs" "$peers" "$project/" 9001 &
pids+=($!)
taskset -c "$server_cpu" node "$scratch/node_static.mjs" "$project/public/" 9002 &
pids+=($!)
wait_for "http://127.0.0.1:9001/$big"
wait_for http://127.0.0.1:9002/small.txt
node_tsx=$(rate "http://127.0.0.1:9001/$big")
node_static=$(rate http://127.0.0.1:9002/small.txt)

printf '%-34s %12s %12s %8s\n' request tolvik_req/s node_req/s ratio
printf '%-34s %12s %12s %8s\n' "transpile 70 KB TSX" "$tolvik_tsx" "$node_tsx" \
  "$(awk -v a="$tolvik_tsx" -v b="$node_tsx" 'BEGIN { printf "%.2f", a / b }')"
printf '%-34s %12s %12s %8s\n' "static $(stat -c %s "$project/public/small.txt") B file" "$tolvik_static" "$node_static" \
  "$(awk -v a="$tolvik_static" -v b="$node_static" 'BEGIN { printf "%.2f", a / b }')"
echo "ratio = tolvik requests/s / Node.js requests/s (one server core, wrk -c16, Connection: close)"
