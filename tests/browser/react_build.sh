#!/usr/bin/env bash
# A React app (react and react-dom from the npm registry) built with
# --resolve dev, served as static files and rendered in headless Chromium.
# Arguments: the tolvik binary, a cache directory for the npm install.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tolvik=$(realpath "$1")
cache=$(mkdir -p "$2" && cd "$2" && pwd)
. "$here/lib.sh"
browser_require_tools

scratch=$(mktemp -d)
browser_server_pid=
trap '[ -n "$browser_server_pid" ] && kill "$browser_server_pid" 2>/dev/null; rm -rf "$scratch"' EXIT

app="$scratch/app"
browser_fixture "$here/react-app" "$app" "$cache"
(cd "$app" && "$tolvik" --resolve dev --outdir out src/main.jsx >"$scratch/build.log" 2>&1) || {
  cat "$scratch/build.log"
  echo "FAIL: the build failed"
  exit 1
}
if grep -q "error" "$scratch/build.log"; then
  cat "$scratch/build.log"
  echo "FAIL: the build reported errors"
  exit 1
fi
cp "$app/index.html" "$app/out/"

browser_serve_static "$app/out" || exit 1
dom=$(browser_dump_dom "http://127.0.0.1:$browser_port/index.html")
expected='<p id="greeting">Hello from tolvik, rendered and updated</p>'
if [[ "$dom" != *"$expected"* ]]; then
  echo "$dom"
  echo "FAIL: the page does not show: $expected"
  exit 1
fi
echo "ok: the React app renders in Chromium"
