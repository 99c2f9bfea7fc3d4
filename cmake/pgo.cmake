# Profile feedback for the release program. A first, instrumented build of
# tolvik (a nested project under <build>/training) transpiles some training
# input; its counts then steer this build: hot paths are laid out and inlined
# for speed, code the run never reached is packed together and kept small, so
# a run maps and faults in far fewer pages of program text.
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
# A profile is only as good as its training input: without the corpus of
# real code there is none worth steering the optimiser by.
file(GLOB TOLVIK_TRAINING_INPUTS ${TOLVIK_CORPUS_DIR}/large/*.js ${TOLVIK_CORPUS_DIR}/large/*.ts
     ${TOLVIK_CORPUS_DIR}/large/*.tsx)
if(NOT TOLVIK_TRAINING_INPUTS)
  message(STATUS "No corpus at ${TOLVIK_CORPUS_DIR}: the release program is built without profile feedback")
  return()
endif()

include(ExternalProject)
set(training_dir ${CMAKE_BINARY_DIR}/training)
set(training_tolvik ${training_dir}/tolvik)
ExternalProject_Add(tolvik_training
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${training_dir}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} -DTOLVIK_TESTS=OFF -DTOLVIK_BENCH=OFF
             -DTOLVIK_PGO_STAGE=generate -DTOLVIK_PGO_OUTPUT=${TOLVIK_PGO_DATA}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${training_dir} --target tolvik
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${training_tolvik}
  INSTALL_COMMAND "")

# The training run starts again whenever the instrumented program changed.
set(stamp ${CMAKE_BINARY_DIR}/training-profile.stamp)
add_custom_command(OUTPUT ${stamp}
  COMMAND ${CMAKE_COMMAND} -DTOLVIK=${training_tolvik} -DDATA=${TOLVIK_PGO_DATA} -DSTAMP=${stamp}
          -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DCORPUS_DIR=${TOLVIK_CORPUS_DIR} -DSCRATCH=${CMAKE_BINARY_DIR}/training-out
          -P ${CMAKE_SOURCE_DIR}/cmake/pgo_train.cmake
  DEPENDS ${training_tolvik} ${CMAKE_SOURCE_DIR}/cmake/pgo_train.cmake
  COMMENT "Training run for profile feedback")
add_custom_target(tolvik_profile DEPENDS ${stamp})

set(TOLVIK_PGO_FLAGS -fprofile-use=${TOLVIK_PGO_DATA} -fprofile-prefix-path=${CMAKE_BINARY_DIR} -Wno-missing-profile)
target_compile_options(tolvik_lib PRIVATE ${TOLVIK_PGO_FLAGS})
target_compile_options(tolvik PRIVATE ${TOLVIK_PGO_FLAGS})
add_dependencies(tolvik_lib tolvik_profile)
add_dependencies(tolvik tolvik_profile)
# Every object is compiled again when the profile changes.
set_source_files_properties(${TOLVIK_SOURCES} ${CMAKE_SOURCE_DIR}/src/main/main.cpp
  PROPERTIES OBJECT_DEPENDS ${stamp})
