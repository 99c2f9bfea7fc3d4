// Lists the resolutions of a real dependency tree as an independent resolver
// answers them, for the resolver's oracle test. Usage:
//   node --preserve-symlinks list_resolutions.js node <project dir>
//     Node.js's own require.resolve (CommonJS). Packages that declare
//     "exports" are left out: the resolver does not read that field.
// Prints one JSON array of [from directory, request, resolved path, or null
// when nothing is found].
'use strict';
const fs = require('fs');
const path = require('path');
const Module = require('module');

const mode = process.argv[2];
const root = path.resolve(process.argv[3]);
const nodeModules = path.join(root, 'node_modules');
const builtins = new Set(Module.builtinModules);

function readPackage(dir) {
  try {
    return JSON.parse(fs.readFileSync(path.join(dir, 'package.json'), 'utf8'));
  } catch {
    return null;
  }
}

function packageName(request) {
  const parts = request.split('/');
  return request.startsWith('@') ? parts.slice(0, 2).join('/') : parts[0];
}

// The directory Node would load a bare request's package from.
function packageDir(from, name) {
  for (let dir = from; ; dir = path.dirname(dir)) {
    if (path.basename(dir) !== 'node_modules') {
      const candidate = path.join(dir, 'node_modules', name);
      if (fs.existsSync(candidate)) return candidate;
    }
    if (dir === path.dirname(dir)) return null;
  }
}

function usesExports(from, request) {
  if (mode !== 'node' || request.startsWith('.') || request.startsWith('/')) return false;
  const dir = packageDir(from, packageName(request));
  const pkg = dir && readPackage(dir);
  return !!(pkg && 'exports' in pkg);
}

function resolveFrom(from, request) {
  try {
    return Module.createRequire(path.join(from, '__oracle__.js')).resolve(request);
  } catch {
    return null;
  }
}

const names = [];
for (const entry of fs.readdirSync(nodeModules)) {
  if (entry.startsWith('.')) continue;
  if (entry.startsWith('@')) {
    for (const sub of fs.readdirSync(path.join(nodeModules, entry))) names.push(entry + '/' + sub);
  } else {
    names.push(entry);
  }
}
names.sort();

const out = [];
const seen = new Set();
function add(from, request) {
  const key = from + '\0' + request;
  if (seen.has(key) || request.startsWith('node:')) return null;
  if (mode === 'node' && builtins.has(request)) return null;
  if (usesExports(from, request)) return null;
  seen.add(key);
  const resolved = resolveFrom(from, request);
  out.push([from, request, resolved]);
  return resolved;
}

const requireCall = /require\(\s*['"]([^'"\n]+)['"]\s*\)/g;
for (const name of names) {
  const main = add(root, name);
  if (typeof main !== 'string' || !main.endsWith('.js')) continue;
  const text = fs.readFileSync(main, 'utf8');
  for (const m of text.matchAll(requireCall)) add(path.dirname(main), m[1]);
}
process.stdout.write(JSON.stringify(out));
