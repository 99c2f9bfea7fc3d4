#pragma once
// The build options module: loaders and platforms, JSX settings, external
// modules, output files and the resolved build configuration.
#include "options/bundle_options.h"
#include "options/external_modules.h"
#include "options/loader.h"
#include "options/output_file.h"
#include "options/pragma.h"
