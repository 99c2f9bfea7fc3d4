var __create = Object.create;
var __defProp = Object.defineProperty;
var __getProtoOf = Object.getPrototypeOf;
var __hasOwnProp = Object.prototype.hasOwnProperty;
var __getOwnPropNames = Object.getOwnPropertyNames;
var __getOwnPropDesc = Object.getOwnPropertyDescriptor;
export var __markAsModule = (target) => __defProp(target, "__esModule", { value: true });
export var __reExport = (target, module, desc) => {
  if ((module && typeof module === "object") || typeof module === "function") {
    for (let key of __getOwnPropNames(module))
      if (!__hasOwnProp.call(target, key) && key !== "default")
        __defProp(target, key, {
          get: () => module[key],
          enumerable: !(desc = __getOwnPropDesc(module, key)) || desc.enumerable,
        });
  }
  return target;
};
// An ES import of a module reached through its namespace object. The
// namespace of a file wrapped in __commonJS holds only its wrapper: that
// module's exports (evaluated once, as require() does) are shaped into an ES
// module. Any other module namespace is already what the import binds.
export var __toModule = (module) => {
  if (__isCommonJSNamespace(module)) module = __require(module);
  else if (module != null && module[Symbol.toStringTag] === "Module" && __getProtoOf(module) === null) return module;
  var result = module != null ? __create(__getProtoOf(module)) : {};
  __defProp(
    result,
    "default",
    module && module.__esModule && "default" in module
      ? { get: () => module.default, enumerable: true }
      : { value: module, enumerable: true }
  );
  return __reExport(__markAsModule(result), module);
};
export var __commonJS = (cb, name, mod = {}) => {
  var load = () => {
    // Every call evaluates the module body again on a fresh module record;
    // callers that want one evaluation go through __require.
    __name(cb, "export default " + name);
    mod = { exports: {} };
    cb(mod, mod.exports);
    __name(mod, name);
    return mod.exports;
  };
  commonjs_loaders.add(load);
  return load;
};
var commonjs_loaders = new WeakSet();
// Own names only: reading the values of a module that is still being
// evaluated (an import cycle) would throw.
var __isCommonJSNamespace = (namespace) => {
  var names = namespace != null ? __getOwnPropNames(namespace) : [];
  return names.length === 1 && names[0] === "default" && commonjs_loaders.has(namespace["default"]);
};
var require_cache = new WeakMap();
// require() of a file wrapped in __commonJS (its namespace, or the wrapper
// itself) gives its module.exports, evaluated once; of anything else (an ES
// module's namespace, a JSON value) the value itself.
export var __require = (namespace) => {
  var cached = require_cache.get(namespace);
  if (typeof cached !== "undefined") return cached;
  var target = __isCommonJSNamespace(namespace) ? namespace["default"] : namespace;
  if (!commonjs_loaders.has(target)) return namespace;
  cached = target();
  require_cache.set(namespace, cached);
  return cached;
};
export var __name = (target, name) => __defProp(target, "name", { value: name, enumerable: false, configurable: true });
export const __esModule = true;
