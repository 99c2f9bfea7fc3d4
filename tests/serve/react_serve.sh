#!/usr/bin/env bash
# The React app of tests/browser (react and react-dom from the npm registry)
# served with `tolvik --serve`, every module transpiled on request, and
# rendered in headless Chromium.
# Arguments: the tolvik binary, a cache directory for the npm install.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/serve_page.sh"
browser_require_tools
cache=$(mkdir -p "$2" && cd "$2" && pwd)

app=$serve_page_log/app
browser_fixture "$here/../browser/react-app" "$app" "$cache"
mkdir -p "$app/public"
mv "$app/index.html" "$app/public/"
serve_page_start "$1" "$app" --serve src/main.jsx
dom=$(browser_dump_dom http://127.0.0.1:9000/)
serve_page_expect "$dom" '<p id="greeting">Hello from tolvik, rendered and updated</p>'
if grep -q "error" "$serve_page_log/server.err"; then
  cat "$serve_page_log/server.out" "$serve_page_log/server.err" >&2
  echo "FAIL: the server reported errors" >&2
  exit 1
fi
echo "ok: the React app renders in Chromium from the development server"
