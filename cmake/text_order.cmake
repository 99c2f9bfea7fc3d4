# Code layout of the release program: each function in a section of its own,
# linked by lld in the order of cmake/text-order.txt (the functions a transform
# runs), so a run touches few pages of program text; the kernel maps program
# text in 64 KB windows around each page used, and all of it counts as memory.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR TOLVIK_SANITIZE OR TOLVIK_PGO_STAGE STREQUAL "generate")
  return()
endif()

find_program(TOLVIK_LLD ld.lld REQUIRED)
set(order ${CMAKE_SOURCE_DIR}/cmake/text-order.txt)
target_compile_options(tolvik_lib PRIVATE -ffunction-sections)
target_compile_options(tolvik PRIVATE -ffunction-sections)
# One .text for all of it: the profile-guided build's hot, never-run and
# start-up groups would each be an output section of their own, and a run
# would map the start of each; the list alone decides what lies together,
# and functions no run uses follow it.
target_link_options(tolvik PRIVATE -fuse-ld=lld
  -Wl,--symbol-ordering-file=${order} -Wl,--no-warn-symbol-ordering)
set_property(TARGET tolvik APPEND PROPERTY LINK_DEPENDS ${order})
