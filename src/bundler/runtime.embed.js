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
export var __toModule = (module) => {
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
export var __commonJS = (cb, name, mod = {}) => () => {
  // Every call evaluates the module body again on a fresh module record;
  // callers that want one evaluation go through __require.
  __name(cb, "export default " + name);
  mod = { exports: {} };
  cb(mod, mod.exports);
  __name(mod, name);
  return mod.exports;
};
var require_cache = new WeakMap();
export var __require = (namespace) => {
  var cached = require_cache.get(namespace);
  if (typeof cached !== "undefined") return cached;
  var target =
    __hasOwnProp.call(namespace, "default") && Object.keys(namespace).length === 1
      ? namespace["default"]
      : namespace;
  // An ES module's namespace has nothing to call: it is its own exports.
  if (typeof target !== "function") return namespace;
  cached = target();
  require_cache.set(namespace, cached);
  return cached;
};
export var __name = (target, name) => __defProp(target, "name", { value: name, enumerable: false, configurable: true });
export const __esModule = true;
