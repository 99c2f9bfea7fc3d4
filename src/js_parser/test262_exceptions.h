/*
 * Three constant tables, one for each suite folder that the yardstick test walks, name the files
 * whose mismatch is tolerated. The test turns a table into a map keyed by file name and looks up
 * each file as it goes: a mismatch of an unlisted file fails the test, while a listed file that
 * behaves as the suite wants is printed as stale. The reasons are shared constants, so one
 * decision keeps one wording wherever it applies. The lookup goes by file name alone, so a reason
 * documents the decision without changing the outcome.
 */
#pragma once
// The files of the test262 parser suite where tolvik decides otherwise on
// purpose, each with its reason. Only the yardstick test includes this.
#include <span>

namespace tolvik::js_parser::test262 {

// Both pointers must outlive the map that exceptionsOf builds: it copies the file name into a
// string but keeps the reason as a bare pointer. String literals meet this.
struct Exception {
  // The bare name as the directory listing gives it, with `.module` where the file has it and
  // without the folder. With any other spelling the entry matches no file, and the real file fails
  // as unlisted.
  const char* file;
  const char* reason;
};

// Valid programs.
inline constexpr const char* kAsciiIdentifiers = "identifiers are ASCII only";
// A sloppy script may write "\101" for "A" (octal 101 is 65); the language forbids it in strict
// code.
inline constexpr const char* kOctalEscape = "legacy octal escapes in strings are refused";
// Stands in kPass only. The opposite case, a `-->` that is accepted in a module, has its own
// reason, kHtmlCloseComment.
inline constexpr const char* kHtmlComment = "HTML comments are refused";
// For example `eval = 1` is valid in a sloppy script and an error in strict code.
inline constexpr const char* kStrictEverywhere =
    "strict-mode rules hold in every file, since the output is an ES module (eval and arguments as names)";
// Here the outputs are expected to differ, though both programs may be accepted. The test compares
// them after printing twice and dropping layout, so another name, number or grouping is still a
// difference.
inline constexpr const char* kTwinDiffers =
    "the suite's explicit twin is not the same program (other names, numbers, property keys or comma grouping)";

// Invalid programs that are accepted.
inline constexpr const char* kSuperAnywhere = "super is accepted anywhere";
// The grammar allows `return` only within a function body, so the suite counts a top-level
// `return` as a failure.
inline constexpr const char* kReturnAnywhere = "return is accepted outside functions";
// Applies to suite files without `.module` in their name, which the suite means as scripts.
inline constexpr const char* kModuleEverywhere = "every file is read as an ES module, so import and export are allowed";
// Used in both kFail and kEarly, on `.module.js` files: the suite sorts breaches of module-only
// rules into either folder.
inline constexpr const char* kScriptOrModule =
    "files are not told apart as scripts and modules: module-only rules (await as a name, top-level function "
    "and var of one name, legacy octal numbers outside strict code) are not applied to a module without import or "
    "export";
inline constexpr const char* kHtmlCloseComment =
    "a --> at the start of a line is read as a comment, also in a module";
// Elsewhere the language still treats both as line terminators: they end a `//` comment, for
// example.
inline constexpr const char* kLineSeparatorInString =
    "U+2028 and U+2029 may stand in string literals since ES2019 (the suite predates it)";
// `/(/` shows the gap: it ends at its closing slash like any literal, but its pattern is invalid.
inline constexpr const char* kRegExpBody = "the bodies of regular expressions are not checked";
inline constexpr const char* kClassFields = "class fields are valid since ES2022 (the suite predates them)";
// The language lets a plain `var e` repeat a simple catch parameter `e`, but makes an exception
// for the head of a for-of loop.
inline constexpr const char* kCatchParamForOf =
    "a var in a for-of head that repeats the name of the enclosing catch parameter is not reported";

// An entry excuses any problem of its file: a rejection, a rejected twin or a different output.
// Order does not matter to the map, and of two entries for one file the first would win.
inline constexpr Exception kPass[] = {
    {"040001f3b0eb3bde.js", kStrictEverywhere},
    {"08358cb4732d8ce1.js", kAsciiIdentifiers},
    {"0b281915a3227177.js", kOctalEscape},
    {"1270d541e0fd6af8.js", kHtmlComment},
    {"1450a897a4ba83a7.js", kTwinDiffers},
    {"14c205bb81db8014.js", kAsciiIdentifiers},
    {"15d9592709b947a0.js", kTwinDiffers},
    {"1a7800a74a866638.js", kStrictEverywhere},
    {"1d3dd296a717e478.js", kStrictEverywhere},
    {"20644d335e3cd008.js", kOctalEscape},
    {"247a3a57e8176ebd.js", kTwinDiffers},
    {"27ca96102da82628.js", kOctalEscape},
    {"2e371094f1b1ac51.js", kOctalEscape},
    {"31237b174ba6047a.js", kAsciiIdentifiers},
    {"372097a44c33daf2.js", kStrictEverywhere},
    {"38594572e7bb32f4.js", kStrictEverywhere},
    {"389adf81b76d8b25.js", kAsciiIdentifiers},
    {"3990bb94b19b1071.js", kOctalEscape},
    {"3e48826018d23c85.js", kOctalEscape},
    {"3f44c09167d5753d.js", kAsciiIdentifiers},
    {"3fb07536eb5aea8d.js", kOctalEscape},
    {"40215319424a8227.js", kHtmlComment},
    {"431ecef8c85d4d24.js", kAsciiIdentifiers},
    {"441a92357939904a.js", kTwinDiffers},
    {"465b79616fdc9794.js", kAsciiIdentifiers},
    {"47094fe8a994b7de.js", kHtmlComment},
    {"47f974d6fc52e3e4.js", kTwinDiffers},
    {"4ae32442eef8a4e0.js", kHtmlComment},
    {"4d2c7020de650d40.js", kAsciiIdentifiers},
    {"4e1a0da46ca45afe.js", kTwinDiffers},
    {"54e70df597a4f9a3.js", kStrictEverywhere},
    {"5727b1080ddcd68e.js", kAsciiIdentifiers},
    {"5829d742ab805866.js", kTwinDiffers},
    {"589dc8ad3b9aa28f.js", kTwinDiffers},
    {"58cb05d17f7ec010.js", kAsciiIdentifiers},
    {"596746323492fbfd.js", kAsciiIdentifiers},
    {"598a5cedba92154d.js", kTwinDiffers},
    {"5c3d125ce5f032aa.js", kAsciiIdentifiers},
    {"5e1cbe1737b1bbc6.js", kStrictEverywhere},
    {"71e066a0fa01825b.js", kOctalEscape},
    {"790a34467d7d9d58.js", kStrictEverywhere},
    {"7b514406528ff126.js", kOctalEscape},
    {"7dab6e55461806c9.js", kTwinDiffers},
    {"82a730bd109206bb.js", kAsciiIdentifiers},
    {"82c827ccaecbe22b.js", kTwinDiffers},
    {"8ce30bb40ffff192.js", kStrictEverywhere},
    {"8e3f0660b32fbfd2.js", kOctalEscape},
    {"9427da8abb4e7c67.js", kAsciiIdentifiers},
    {"94cb828d5dcfd136.js", kStrictEverywhere},
    {"96f5d93be9a54573.js", kTwinDiffers},
    {"988e362ed9ddcac5.js", kTwinDiffers},
    {"988f8a06b68457ef.js", kAsciiIdentifiers},
    {"a8a03a88237c4e8f.js", kTwinDiffers},
    {"abd5e4aa1a9f99ba.js", kAsciiIdentifiers},
    {"b15ab152f8531a9f.js", kHtmlComment},
    {"b62c6dd890bef675.js", kTwinDiffers},
    {"bb41f0778f00f131.js", kStrictEverywhere},
    {"bde1a5ea9aebf9d2.js", kStrictEverywhere},
    {"c85fbdb8c97e0534.js", kAsciiIdentifiers},
    {"cb095c303f88cd0b.js", kOctalEscape},
    {"d38771967621cb8e.js", kOctalEscape},
    {"d3ac25ddc7ba9779.js", kHtmlComment},
    {"d483926898410cae.js", kOctalEscape},
    {"d79a08ea5cc1e2f6.js", kStrictEverywhere},
    {"da96599b89265d75.js", kAsciiIdentifiers},
    {"da9e16ac9fd5b61d.js", kAsciiIdentifiers},
    {"dafb7abe5b9b44f5.js", kAsciiIdentifiers},
    {"db3c01738aaf0b92.js", kTwinDiffers},
    {"dc6037a43bed9588.js", kAsciiIdentifiers},
    {"e1387fe892984e2b.js", kTwinDiffers},
    {"f5b89028dfa29f27.js", kAsciiIdentifiers},
    {"fa5b398eeef697a6.js", kStrictEverywhere},
    {"fada2c7bbfabe14a.js", kStrictEverywhere},
    {"fbcd793ec7c82779.js", kHtmlComment},
    {"fdb05dfd469c46c4.js", kAsciiIdentifiers},
};

// Accepted files also lower the rejected share, which must stay at 0.97 or more. If all 13 entries
// are accepted, the folder needs at least 434 files to pass (421 / 434 is just above 0.97), so a
// new entry can break the threshold.
inline constexpr Exception kFail[] = {
    {"02e5861a1ef10c42.js", kReturnAnywhere},
    {"0df19c6187ef3cbc.module.js", kHtmlCloseComment},
    {"2226edabbd2261a7.module.js", kScriptOrModule},
    {"4554c00dbb28cad8.js", kModuleEverywhere},
    {"647e21f8f157c338.js", kLineSeparatorInString},
    {"66e383bfd18e66ab.js", kRegExpBody},
    {"7bfaaa1e80d6255f.js", kReturnAnywhere},
    {"7fdf990c6f42edcd.js", kModuleEverywhere},
    {"80da22a7d2a15fc5.js", kModuleEverywhere},
    {"8beaabe25ab7e0a8.js", kReturnAnywhere},
    {"938db8c9f82c8cb5.module.js", kScriptOrModule},
    {"98204d734f8c72b3.js", kClassFields},
    {"ef81b93cf9bdb4ec.js", kClassFields},
};

// The share required here is 0.95: with all 25 entries accepted, the folder needs at least 500
// files (475 / 500).
inline constexpr Exception kEarly[] = {
    {"02f524d89378b9c0.js", kSuperAnywhere},
    {"049070f015f6ee59.js", kSuperAnywhere},
    {"04b670143768ed81.js", kSuperAnywhere},
    {"08a0ad1012bf251f.js", kSuperAnywhere},
    {"09c54f71bedaba09.js", kSuperAnywhere},
    {"09f5d5136799f4d0.js", kSuperAnywhere},
    {"0f3652dea9e0ae65.js", kSuperAnywhere},
    {"0f5f47108da5c34e.js", kCatchParamForOf},
    {"1cbc484d234f3d2e.js", kSuperAnywhere},
    {"282e57531a2b9cd3.js", kSuperAnywhere},
    {"2cfa21d258d48da0.js", kSuperAnywhere},
    {"46ec18e7c559b836.js", kSuperAnywhere},
    {"4a40d88c67646328.js", kSuperAnywhere},
    {"4fbbd35086e394e2.js", kSuperAnywhere},
    {"56935fcc12e499e9.js", kSuperAnywhere},
    {"6504e183e3a28e19.module.js", kSuperAnywhere},
    {"7ea0f80766201023.module.js", kScriptOrModule},
    {"86fd57539134f77e.js", kSuperAnywhere},
    {"a1e3beb1ecc1ae87.js", kSuperAnywhere},
    {"a3751f208965bf8b.js", kSuperAnywhere},
    {"a6d3c1f46877d8af.js", kSuperAnywhere},
    {"b54a26f97b626bfb.js", kSuperAnywhere},
    {"c0044f28f0620a60.js", kSuperAnywhere},
    {"c5e8b0c5093b4520.js", kSuperAnywhere},
    {"f66c23bae93d2561.module.js", kSuperAnywhere},
};

}  // namespace tolvik::js_parser::test262
