#!/usr/bin/env bash
# Serves a small project (ES modules, JSX, TSX, JSON, a stylesheet and a
# scoped ES-module package) with `tolvik --serve` and loads its page in
# headless Chromium: the rendered text must appear in the DOM.
# Usage: tests/serve/browser.sh path/to/tolvik
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/serve_page.sh"
browser_require_tools

project=$serve_page_log/project
cp -R "$here/browser" "$project"
serve_page_start "$1" "$project" --serve --jsx-import-source @tiny/dom src/main.jsx
dom=$(browser_dump_dom http://127.0.0.1:9000/)
serve_page_expect "$dom" '<h1 class="loud">Served by tolvik</h1>'
serve_page_expect "$dom" '<li>1. parse</li><li>2. link</li><li>3. print</li>'
# The stylesheet applied: it was sent as text/css.
serve_page_expect "$dom" 'data-heading-color="rgb(1, 2, 3)"'
echo "ok: the served page renders in Chromium"
