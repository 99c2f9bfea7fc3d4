/*
 * Declares every option the program accepts as one constant table. A row joins an index from the
 * header's enums to the option's spelling, the number of values it takes and its help text. The
 * table holds no parsed values: params() hands out a read-only view of it, and results are looked
 * up by the same enum indices. A new option therefore needs both an enumerator and a row here.
 */
#include "cli/params.h"

namespace tolvik::cli {

namespace {
using clap::Parameter;
using clap::ValueKind;

// The enums each count from 0, so an index means something only together with its ValueKind: 3 is
// flag_react_fast_refresh, opt_public_url and list_inject at once. Flags must use none, options
// one and lists many. Rows need not follow enum order, since each carries its index. A short name
// of 0 means there is none. The last row has no name at all and stands for the positional entry
// points; its 0 is not list_define. Defaults mentioned in the help are only text, so changing one
// here changes no behavior.
constexpr Parameter kParams[] = {
    {flag_help, 'h', "help", ValueKind::none, "", "Display this help and exit."},
    {opt_resolve, 'r', "resolve", ValueKind::one, "STR",
     "Determine import/require behavior. \"disable\" ignores. \"dev\" bundles node_modules and builds everything else "
     "as independent entry points"},
    {list_define, 'd', "define", ValueKind::many, "STR",
     "Substitute K:V while parsing, e.g. --define process.env.NODE_ENV:development"},
    {list_loader, 'l', "loader", ValueKind::many, "STR",
     "Parse files with .ext:loader, e.g. --loader .js:jsx. Valid loaders: jsx, js, json, tsx (not implemented yet), ts "
     "(not implemented yet), css (not implemented yet)"},
    {opt_outdir, 'o', "outdir", ValueKind::one, "STR",
     "Save output to directory (default: \"out\" if none provided and multiple entry points passed)"},
    {list_external, 'e', "external", ValueKind::many, "STR",
     "Exclude module from transpilation (can use * wildcards). ex: -e react"},
    {list_inject, 'i', "inject", ValueKind::many, "STR", "Inject module at the top of every file"},
    {opt_cwd, 0, "cwd", ValueKind::one, "STR", "Absolute path to resolve entry points from. Defaults to cwd"},
    {opt_public_url, 0, "public-url", ValueKind::one, "STR",
     "Rewrite import paths to start with --public-url. Useful for web browsers."},
    {flag_serve, 0, "serve", ValueKind::none, "", "Start a local dev server. This also sets resolve to \"lazy\"."},
    {opt_public_dir, 0, "public-dir", ValueKind::one, "STR",
     "Top-level directory for .html files, fonts, images, or anything external. Only relevant with --serve. Defaults "
     "to \"<cwd>/public\", to match create-react-app and Next.js"},
    {opt_jsx_factory, 0, "jsx-factory", ValueKind::one, "STR",
     "Changes the function called when compiling JSX elements using the classic JSX runtime"},
    {opt_jsx_fragment, 0, "jsx-fragment", ValueKind::one, "STR",
     "Changes the function called when compiling JSX fragments using the classic JSX runtime"},
    {opt_jsx_import_source, 0, "jsx-import-source", ValueKind::one, "STR",
     "Declares the module specifier to be used for importing the jsx and jsxs factory functions. Default: \"react\""},
    {opt_jsx_runtime, 0, "jsx-runtime", ValueKind::one, "STR", "\"automatic\" (default) or \"classic\""},
    {flag_jsx_production, 0, "jsx-production", ValueKind::none, "",
     "Use jsx instead of jsxDEV (default) for the automatic runtime"},
    {list_extension_order, 0, "extension-order", ValueKind::many, "STR", "defaults to: .tsx,.ts,.jsx,.js,.json"},
    {flag_react_fast_refresh, 0, "react-fast-refresh", ValueKind::none, "",
     "Enable React Fast Refresh (not implemented yet)"},
    {opt_tsconfig_override, 0, "tsconfig-override", ValueKind::one, "STR",
     "Load tsconfig from path instead of cwd/tsconfig.json"},
    {opt_platform, 0, "platform", ValueKind::one, "STR", "\"browser\" or \"node\". Defaults to \"browser\""},
    {list_main_fields, 0, "main-fields", ValueKind::many, "STR",
     "Main fields to lookup in package.json. Defaults to --platform dependent"},
    {flag_scan, 0, "scan", ValueKind::none, "",
     "Instead of bundling or transpiling, print a list of every file imported by an entry point, recursively"},
    {flag_jsbundle, 0, "jsbundle", ValueKind::none, "",
     "Generate a new node_modules.jsbundle file from the current node_modules folder and entry point(s)"},
    {0, 0, "", ValueKind::many, "POS", "Entry points to use"},
};
}  // namespace

// The span refers to the static table, so it stays valid for the whole run and callers own
// nothing. Its length comes from the array, so a new row needs no count updated.
std::span<const clap::Parameter> params() { return kParams; }

}  // namespace tolvik::cli
