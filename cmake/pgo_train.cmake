# The training run: the instrumented tolvik transpiles the real code kept in
# training/ (JavaScript modules, a CommonJS file, TSX), builds three trees of
# small modules with their imports followed (JavaScript, TypeScript) and the
# TSX file, each twice, and builds and scans the example project once.
#
# Any failure ends the build: the profile of a run that crashed or stopped
# early would steer the optimiser by an error path, and no profile at all
# would leave every function marked as never run.
file(REMOVE_RECURSE ${DATA} ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

# Runs the instrumented program in `dir`; it must succeed unless `may_fail`,
# and it must never die from a signal.
function(train dir may_fail)
  execute_process(COMMAND ${TOLVIK} ${ARGN} WORKING_DIRECTORY ${dir}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT result MATCHES "^[0-9]+$" OR (result AND NOT may_fail))
    message(FATAL_ERROR "training run failed (${result}): tolvik ${ARGN} in ${dir}\n${errors}")
  endif()
endfunction()

foreach(file three/src/math/Matrix4.js three/src/math/Quaternion.js three/src/math/Vector3.js
             three/src/math/MathUtils.js three/src/constants.js three/src/utils.js
             react/cjs/react.development.js
             blueprint-core/src/components/popover-next/popoverNext.test.tsx)
  get_filename_component(dir ${INPUT}/${file} DIRECTORY)
  get_filename_component(name ${file} NAME)
  train(${dir} OFF --resolve disable ${name})
endforeach()

# Each build runs twice: the second over the first one's outputs, as a
# build run again after an edit does. The TSX file's imports are not all
# there, so its build reports them and fails.
foreach(round 1 2)
  train(${INPUT}/three OFF --resolve dev --outdir ${SCRATCH}/three src/math/Matrix4.js)
  train(${INPUT}/lodash-es OFF --resolve dev --outdir ${SCRATCH}/lodash-es cloneDeep.js)
  train(${INPUT}/rxjs OFF --resolve dev --outdir ${SCRATCH}/rxjs src/internal/operators/share.ts)
  train(${INPUT}/blueprint-core ON --resolve dev --outdir ${SCRATCH}/blueprint-core
        src/components/popover-next/popoverNext.test.tsx)
endforeach()

# Trees of small files, where the per-file work (set-up, output files) is a
# large part of the run: every file of a package transformed into an output
# directory twice (the second run replaces the first one's outputs).
foreach(tree lodash-es rxjs)
  file(GLOB_RECURSE tree_files RELATIVE ${INPUT}/${tree} ${INPUT}/${tree}/*.js ${INPUT}/${tree}/*.ts)
  foreach(round 1 2)
    train(${INPUT}/${tree} OFF --resolve disable --outdir ${SCRATCH}/${tree}-files ${tree_files})
  endforeach()
endforeach()

# The example imports React, which is not installed: the build reports the
# import and fails, which is a path worth training too.
train(${SOURCE_DIR}/example ON --outdir ${SCRATCH}/example src/app.tsx)
train(${SOURCE_DIR}/example OFF --scan src/app.tsx)

file(GLOB_RECURSE counters ${DATA}/*.gcda)
if(NOT counters)
  message(FATAL_ERROR "the training run wrote no profile into ${DATA}")
endif()
file(TOUCH ${STAMP})
