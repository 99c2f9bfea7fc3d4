# Profile feedback for the release program. A first, instrumented build of
# tolvik (a nested project under <build>/training) transpiles the real code
# kept in training/; its counts then steer this build: hot paths are laid out
# and inlined for speed, code the run never reached is packed together and
# kept small, so a run maps and faults in far fewer pages of program text.
#
# TOLVIK_PGO_STAGE is "generate" only inside the nested build (set there on
# its command line).
set(TOLVIK_PGO_DATA ${CMAKE_BINARY_DIR}/training-profile)

if(TOLVIK_PGO_STAGE STREQUAL "generate")
  # Counter file names are made from the object paths below the build
  # directory, so the outer build finds them under the same names.
  set(TOLVIK_PGO_FLAGS -fprofile-generate=${TOLVIK_PGO_OUTPUT} -fprofile-prefix-path=${CMAKE_BINARY_DIR}
      -fprofile-update=prefer-atomic)
  target_compile_options(tolvik_lib PRIVATE ${TOLVIK_PGO_FLAGS})
  target_compile_options(tolvik PRIVATE ${TOLVIK_PGO_FLAGS})
  target_link_options(tolvik PRIVATE ${TOLVIK_PGO_FLAGS})
  return()
endif()

if(NOT TOLVIK_PGO OR TOLVIK_SANITIZE OR NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  return()
endif()
set(training_input ${CMAKE_SOURCE_DIR}/training)
if(NOT EXISTS ${training_input}/README.md)
  message(WARNING "No training input at ${training_input}: the release program is built without profile "
                  "feedback and runs slower")
  return()
endif()

include(ExternalProject)
set(training_dir ${CMAKE_BINARY_DIR}/training)
set(training_tolvik ${training_dir}/tolvik)
# The default build step runs the nested build with this build's tool; under
# make that is $(MAKE), which shares the outer job slots.
ExternalProject_Add(tolvik_training
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${training_dir}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
             -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER} -DTOLVIK_TESTS=OFF -DTOLVIK_BENCH=OFF
             -DTOLVIK_PGO_STAGE=generate -DTOLVIK_PGO_OUTPUT=${TOLVIK_PGO_DATA}
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${training_tolvik}
  INSTALL_COMMAND "")

# The training run starts again whenever the instrumented program changed.
# Its stamp lies inside the profile directory, so a profile that went missing
# is made again rather than compiled against. The target in DEPENDS orders the
# nested build first; the file makes the run start again when it changed.
set(stamp ${TOLVIK_PGO_DATA}/training.stamp)
file(GLOB_RECURSE training_files CONFIGURE_DEPENDS ${training_input}/*)
add_custom_command(OUTPUT ${stamp}
  COMMAND ${CMAKE_COMMAND} -DTOLVIK=${training_tolvik} -DDATA=${TOLVIK_PGO_DATA} -DSTAMP=${stamp}
          -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DINPUT=${training_input} -DSCRATCH=${CMAKE_BINARY_DIR}/training-out
          -P ${CMAKE_SOURCE_DIR}/cmake/pgo_train.cmake
  DEPENDS tolvik_training ${training_tolvik} ${CMAKE_SOURCE_DIR}/cmake/pgo_train.cmake ${training_files}
  COMMENT "Training run for profile feedback")
add_custom_target(tolvik_profile DEPENDS ${stamp})

# Files that hold only data have no counters, hence no missing-profile warning.
set(TOLVIK_PGO_FLAGS -fprofile-use=${TOLVIK_PGO_DATA} -fprofile-prefix-path=${CMAKE_BINARY_DIR} -Wno-missing-profile)
target_compile_options(tolvik_lib PRIVATE ${TOLVIK_PGO_FLAGS})
target_compile_options(tolvik PRIVATE ${TOLVIK_PGO_FLAGS})
add_dependencies(tolvik_lib tolvik_profile)
add_dependencies(tolvik tolvik_profile)
# Every object is compiled again when the profile changes.
set_source_files_properties(${TOLVIK_SOURCES} ${CMAKE_SOURCE_DIR}/src/main/main.cpp
  PROPERTIES OBJECT_DEPENDS ${stamp})
