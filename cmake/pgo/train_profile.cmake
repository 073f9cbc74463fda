# Builds the assembler instrumented, runs it over a generated program and
# hands the profile to the optimised build.  Called by the build with:
#   -DSOURCE= -DBUILD=  the project and its (optimised) build tree
#   -DWORK=             a directory for the instrumented tree and the run
#   -DGENERATOR= -DCOMPILER= -DCOMPILER_ID=GNU|Clang -DFLAGS= -DRELEASE_FLAGS= -DPYTHON=
#   -DPROFDATA= -DPROFILE=  Clang: llvm-profdata and the merged profile to write
cmake_minimum_required(VERSION 3.20)

set(tree ${WORK}/instrumented)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${tree} -G ${GENERATOR}
                        -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${COMPILER} "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_CXX_FLAGS_RELEASE=${RELEASE_FLAGS}"
                        -DPython3_EXECUTABLE=${PYTHON} -DAS6X09_PGO_STAGE=generate
                        -DAS6X09_TESTS=OFF -DAS6X09_BENCH=OFF -DAS6X09_FUZZ=OFF -DAS6X09_SANITIZE=OFF
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the instrumented build could not be configured")
endif()
# The instrumented tree is built with its own job count, not the outer
# make's job server.
unset(ENV{MAKEFLAGS})
unset(ENV{MAKELEVEL})
execute_process(COMMAND ${CMAKE_COMMAND} --build ${tree} --target as6x09 --parallel
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the instrumented build failed:\n${log}")
endif()

# Counts of an earlier run would be added to this one's.
file(GLOB_RECURSE stale ${tree}/*.gcda ${WORK}/run/*.profraw)
if(stale)
  file(REMOVE ${stale})
endif()
file(REMOVE_RECURSE ${WORK}/run)
execute_process(COMMAND ${PYTHON} ${SOURCE}/bench/gen_source.py program --lines 30000 --seed 7 ${WORK}/run
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the training program could not be generated")
endif()

# The shape of an ordinary run, then one with the listing, the symbol
# table, a binary and the branch optimisation.  Only the profile matters:
# the program's exit status and messages are not looked at.
set(ENV{LLVM_PROFILE_FILE} ${WORK}/run/as6x09-%p.profraw)
foreach(options "-q;-ftrain.s" "-q;-ltrain.lst;-s;-otrain.bin;-y")
  execute_process(COMMAND ${tree}/as6x09 ${options} main.asm WORKING_DIRECTORY ${WORK}/run
                  OUTPUT_QUIET ERROR_QUIET)
endforeach()

if(COMPILER_ID STREQUAL "GNU")
  # Each object's counts go beside the object of the same path in the
  # optimised tree, where the compiler looks for them.
  set(from ${tree}/CMakeFiles/as6x09core.dir)
  file(GLOB_RECURSE counts RELATIVE ${from} ${from}/*.gcda)
  if(NOT counts)
    message(FATAL_ERROR "the training run wrote no profile")
  endif()
  foreach(count ${counts})
    get_filename_component(dir ${BUILD}/CMakeFiles/as6x09core.dir/${count} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${from}/${count} ${BUILD}/CMakeFiles/as6x09core.dir/${count})
  endforeach()
else()
  file(GLOB raw ${WORK}/run/*.profraw)
  if(NOT raw)
    message(FATAL_ERROR "the training run wrote no profile")
  endif()
  execute_process(COMMAND ${PROFDATA} merge -o ${PROFILE} ${raw} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "llvm-profdata could not merge the training profile")
  endif()
endif()
