# Helpers for tests that serve a fixture project with `tolvik --serve` and
# load a page of it in headless Chromium. Source this file.
#   serve_page_start TOLVIK FIXTURE_DIR ARGS...  copies the fixture into a
#       scratch directory ($SERVE_PAGE_DIR/project), starts the server there
#       and waits for its start-up line
#   serve_page_dump URL   prints the page's DOM after its scripts ran
#   serve_page_stop       stops the server (also done on exit)

SERVE_PAGE_DIR=""
SERVE_PAGE_PID=""

serve_page_cleanup() {
  if [ -n "$SERVE_PAGE_PID" ]; then kill "$SERVE_PAGE_PID" 2>/dev/null || true; wait "$SERVE_PAGE_PID" 2>/dev/null || true; fi
  SERVE_PAGE_PID=""
  if [ -n "$SERVE_PAGE_DIR" ]; then rm -rf "$SERVE_PAGE_DIR"; fi
}
trap serve_page_cleanup EXIT

serve_page_start() {
  local tolvik fixture
  tolvik=$(realpath "$1")
  fixture=$2
  shift 2
  # The server's port is fixed: say so plainly when something else has it.
  if (exec 3<>/dev/tcp/127.0.0.1/9000) 2>/dev/null; then
    echo "port 9000 is in use by another program; stop it before running this test" >&2
    exit 1
  fi
  SERVE_PAGE_DIR=$(mktemp -d)
  cp -R "$fixture" "$SERVE_PAGE_DIR/project"
  (cd "$SERVE_PAGE_DIR/project" && exec "$tolvik" "$@" >"$SERVE_PAGE_DIR/server.out" 2>"$SERVE_PAGE_DIR/server.err") &
  SERVE_PAGE_PID=$!
  for _ in $(seq 200); do
    grep -q "^Started Tolvik at http://0.0.0.0:9000$" "$SERVE_PAGE_DIR/server.out" 2>/dev/null && return 0
    if ! kill -0 "$SERVE_PAGE_PID" 2>/dev/null; then
      echo "the server ended before it started:" >&2
      cat "$SERVE_PAGE_DIR/server.err" >&2
      exit 1
    fi
    sleep 0.05
  done
  echo "the server printed no start-up line" >&2
  exit 1
}

serve_page_dump() {
  local chromium
  chromium=$(command -v chromium || command -v chromium-browser || true)
  if [ -z "$chromium" ]; then
    echo "chromium is not installed (scripts/deps.sh installs it)" >&2
    exit 1
  fi
  local flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
    --disable-component-update --disable-sync --user-data-dir="$SERVE_PAGE_DIR/profile"
    --virtual-time-budget=10000 --dump-dom)
  # Chromium's sandbox refuses to run as root (CI containers).
  [ "$(id -u)" = 0 ] && flags+=(--no-sandbox)
  timeout 60 "$chromium" "${flags[@]}" "$1" 2>"$SERVE_PAGE_DIR/chromium.err"
}

serve_page_stop() {
  if [ -n "$SERVE_PAGE_PID" ]; then kill "$SERVE_PAGE_PID" 2>/dev/null || true; wait "$SERVE_PAGE_PID" 2>/dev/null || true; fi
  SERVE_PAGE_PID=""
}
