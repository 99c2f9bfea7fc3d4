#pragma once
// The command line's parameter table, in help order.
#include <span>

#include "clap/clap.h"

namespace tolvik::cli {

// Indices of the flags, one-value options and lists in a clap::ParseResult.
enum Flag : uint8_t { flag_help, flag_serve, flag_jsx_production, flag_react_fast_refresh, flag_scan, flag_jsbundle };
enum Option : uint8_t {
  opt_resolve,
  opt_outdir,
  opt_cwd,
  opt_public_url,
  opt_public_dir,
  opt_jsx_factory,
  opt_jsx_fragment,
  opt_jsx_import_source,
  opt_jsx_runtime,
  opt_tsconfig_override,
  opt_platform,
};
enum List : uint8_t { list_define, list_loader, list_external, list_inject, list_extension_order, list_main_fields };

std::span<const clap::Parameter> params();

}  // namespace tolvik::cli
