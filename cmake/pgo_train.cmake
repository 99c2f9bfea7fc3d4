# The training run: the instrumented tolvik transpiles the large corpus files
# (real JavaScript, TypeScript and TSX) and trees of small files, and builds
# and scans the example project once.
file(REMOVE_RECURSE ${DATA} ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

file(GLOB inputs ${CORPUS_DIR}/large/*.js ${CORPUS_DIR}/large/*.ts ${CORPUS_DIR}/large/*.tsx)
foreach(input ${inputs})
  get_filename_component(dir ${input} DIRECTORY)
  get_filename_component(name ${input} NAME)
  execute_process(COMMAND ${TOLVIK} --resolve disable ${name} WORKING_DIRECTORY ${dir}
    OUTPUT_QUIET ERROR_QUIET)
endforeach()

# Trees of small files, where the per-file work (set-up, output files) is a
# large part of the run: every file of a package transformed into an output
# directory twice (the second run replaces the first one's outputs), and
# three's sources built from their entry point with --resolve dev.
foreach(tree lodash-es rxjs-src)
  file(GLOB_RECURSE tree_files RELATIVE ${CORPUS_DIR}/${tree} ${CORPUS_DIR}/${tree}/*.js ${CORPUS_DIR}/${tree}/*.ts)
  foreach(round 1 2)
    execute_process(COMMAND ${TOLVIK} --resolve disable --outdir ${SCRATCH}/${tree} ${tree_files}
      WORKING_DIRECTORY ${CORPUS_DIR}/${tree} OUTPUT_QUIET ERROR_QUIET)
  endforeach()
endforeach()
execute_process(COMMAND ${TOLVIK} --resolve dev --outdir ${SCRATCH}/three-dev Three.js
  WORKING_DIRECTORY ${CORPUS_DIR}/three-src OUTPUT_QUIET ERROR_QUIET)

# Other modes: their exit status does not matter here, only the paths they take.
execute_process(COMMAND ${TOLVIK} --outdir ${SCRATCH}/build src/app.tsx
  WORKING_DIRECTORY ${SOURCE_DIR}/example OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND ${TOLVIK} --scan src/app.tsx
  WORKING_DIRECTORY ${SOURCE_DIR}/example OUTPUT_QUIET ERROR_QUIET)

if(NOT EXISTS ${DATA})
  message(FATAL_ERROR "the training run wrote no profile into ${DATA}")
endif()
file(TOUCH ${STAMP})
