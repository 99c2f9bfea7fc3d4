#!/usr/bin/env bash
# Serves a small project (ES modules, JSX, TSX, JSON, a stylesheet and a
# scoped ES-module package) with `tolvik --serve` and loads its page in
# headless Chromium: the rendered text must appear in the DOM.
# Usage: tests/serve/browser.sh path/to/tolvik
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/serve_page.sh"

serve_page_start "$1" "$here/browser" --serve --jsx-import-source @tiny/dom src/main.jsx
dom=$(serve_page_dump http://127.0.0.1:9000/)
serve_page_stop

expect() {
  if ! grep -qF -- "$1" <<<"$dom"; then
    echo "the page lacks: $1" >&2
    echo "--- DOM:" >&2
    echo "$dom" >&2
    echo "--- server output:" >&2
    cat "$SERVE_PAGE_DIR/server.out" "$SERVE_PAGE_DIR/server.err" >&2
    exit 1
  fi
}
expect '<h1 class="loud">Served by tolvik</h1>'
expect '<li>1. parse</li><li>2. link</li><li>3. print</li>'
expect 'data-heading-color="rgb(1, 2, 3)"'
echo "browser: the served page rendered"
