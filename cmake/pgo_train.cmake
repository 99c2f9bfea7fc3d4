# The training run: the instrumented tolvik transpiles the large corpus files
# (real JavaScript, TypeScript and TSX), and builds and scans the example
# project once.
file(REMOVE_RECURSE ${DATA} ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

file(GLOB inputs ${CORPUS_DIR}/large/*.js ${CORPUS_DIR}/large/*.ts ${CORPUS_DIR}/large/*.tsx)
foreach(input ${inputs})
  get_filename_component(dir ${input} DIRECTORY)
  get_filename_component(name ${input} NAME)
  execute_process(COMMAND ${TOLVIK} --resolve disable ${name} WORKING_DIRECTORY ${dir}
    OUTPUT_QUIET ERROR_QUIET)
endforeach()

# Other modes: their exit status does not matter here, only the paths they take.
execute_process(COMMAND ${TOLVIK} --outdir ${SCRATCH}/build src/app.tsx
  WORKING_DIRECTORY ${SOURCE_DIR}/example OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND ${TOLVIK} --scan src/app.tsx
  WORKING_DIRECTORY ${SOURCE_DIR}/example OUTPUT_QUIET ERROR_QUIET)

if(NOT EXISTS ${DATA})
  message(FATAL_ERROR "the training run wrote no profile into ${DATA}")
endif()
file(TOUCH ${STAMP})
