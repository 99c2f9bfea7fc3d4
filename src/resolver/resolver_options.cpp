/*
 * Copies what the resolver needs out of the bundler's options into strings and sets it owns, and
 * works out whether the main fields are a built-in default list.
 */
#include "resolver/resolver_options.h"

#include "options/bundle_options.h"

namespace tolvik::resolver {

ResolverOptions resolverOptionsFrom(const options::BundleOptions& bundle) {
  ResolverOptions o;
  o.platform = bundle.platform == options::Platform::node ? Platform::node : Platform::browser;
  o.main_fields.assign(bundle.main_fields.begin(), bundle.main_fields.end());
  const std::string_view* fields = bundle.main_fields.data();
  // Compares addresses, not contents: a list with equal names stored elsewhere gives false, so
  // callers must pass the static array itself.
  o.main_fields_are_default = fields == std::data(options::kBrowserMainFields) ||
                              fields == std::data(options::kNodeMainFields);
  o.extension_order.assign(bundle.extension_order.begin(), bundle.extension_order.end());
  o.external.node_modules.insert(bundle.external.node_modules.begin(), bundle.external.node_modules.end());
  o.external.abs_paths.insert(bundle.external.abs_paths.begin(), bundle.external.abs_paths.end());
  for (const auto& p : bundle.external.patterns) o.external.patterns.push_back({std::string(p.prefix), std::string(p.suffix)});
  return o;
}

}  // namespace tolvik::resolver
