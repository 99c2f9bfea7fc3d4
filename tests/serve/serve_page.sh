# Helpers for browser tests that serve a project with `tolvik --serve`;
# Chromium and fixture installs come from tests/browser/lib.sh. Source it.
#   serve_page_start TOLVIK PROJECT_DIR ARGS...  starts the server in the
#       project directory and waits for its start-up line
#   serve_page_stop    stops the server (also done on exit)
#   serve_page_expect DOM TEXT   fails, showing the DOM and the server's
#       output, unless the DOM holds the text
. "$(dirname "${BASH_SOURCE[0]}")/../browser/lib.sh"

serve_page_log=$(mktemp -d)
serve_page_pid=""

serve_page_stop() {
  if [ -n "$serve_page_pid" ]; then kill "$serve_page_pid" 2>/dev/null || true; wait "$serve_page_pid" 2>/dev/null || true; fi
  serve_page_pid=""
}
trap 'serve_page_stop; rm -rf "$serve_page_log"' EXIT

serve_page_start() {
  local tolvik project
  tolvik=$(realpath "$1")
  project=$2
  shift 2
  # The server's port is fixed: say so plainly when something else has it.
  if (exec 3<>/dev/tcp/127.0.0.1/9000) 2>/dev/null; then
    echo "FAIL: port 9000 is in use by another program; stop it before running this test" >&2
    exit 1
  fi
  (cd "$project" && exec "$tolvik" "$@" >"$serve_page_log/server.out" 2>"$serve_page_log/server.err") &
  serve_page_pid=$!
  for _ in $(seq 200); do
    grep -q "^Started Tolvik at http://0.0.0.0:9000$" "$serve_page_log/server.out" 2>/dev/null && return 0
    if ! kill -0 "$serve_page_pid" 2>/dev/null; then
      echo "FAIL: the server ended before it started:" >&2
      cat "$serve_page_log/server.err" >&2
      exit 1
    fi
    sleep 0.05
  done
  echo "FAIL: the server printed no start-up line" >&2
  exit 1
}

serve_page_expect() {
  if [[ "$1" != *"$2"* ]]; then
    echo "--- DOM:" >&2
    echo "$1" >&2
    echo "--- server output:" >&2
    cat "$serve_page_log/server.out" "$serve_page_log/server.err" >&2
    echo "FAIL: the page lacks: $2" >&2
    exit 1
  fi
}
