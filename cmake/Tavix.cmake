# Build helpers shared by every area, test suite and benchmark.

set(TAVIX_WARNINGS -Wall -Wextra)
# cmpxchg16b for the lock-free {pointer, counter} pairs.
set(TAVIX_ARCH_FLAGS)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  set(TAVIX_ARCH_FLAGS -mcx16)
endif()

if(TAVIX_SANITIZE AND TAVIX_TSAN)
  message(FATAL_ERROR "AddressSanitizer and ThreadSanitizer cannot share a build")
endif()
if(TAVIX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TAVIX_FUZZ needs clang: CC=clang CXX=clang++")
  endif()
  if(TAVIX_SANITIZE OR TAVIX_TSAN)
    message(FATAL_ERROR "TAVIX_FUZZ brings its own sanitizers")
  endif()
  # Coverage for every library; libFuzzer itself is linked into the targets.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # AddressSanitizer is on: the engine heaps poison as in the test build.
  add_compile_definitions(TAVIX_FUZZ=1 TAVIX_SANITIZE=1)
  add_compile_options($<$<CONFIG:Debug>:-g1>)
endif()
# The sanitizer build with clang is also the fuzz targets' build: every object
# carries libFuzzer's coverage, the fuzz targets link libFuzzer beside the
# test programs, and ctest replays their seeds there (CI compiles the engine
# once for both). With gcc the targets replay through fuzz/ReplayMain.cpp.
set(TAVIX_LIBFUZZER_TARGETS OFF)
if(TAVIX_FUZZ OR (TAVIX_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
  set(TAVIX_LIBFUZZER_TARGETS ON)
endif()
if(TAVIX_SANITIZE)
  if(TAVIX_LIBFUZZER_TARGETS)
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(TAVIX_SANITIZE=1)
  # Sanitizer reports need only line tables: full debug info made each test
  # build several gigabytes and most of its link time.
  add_compile_options($<$<CONFIG:Debug>:-g1>)
endif()
if(TAVIX_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  # The stress tests need only line tables in their reports and run well at -O1:
  # the build (one of CI's three) costs about a third less than at -O2 -g.
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-O1> $<$<CONFIG:RelWithDebInfo>:-g1>)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(TAVIX_TSAN=1)
endif()

# $<LINK_LIBRARY:TAVIX_NO_AS_NEEDED,lib>: keeps a shared library on the link
# although no object references it (Debian's gcc links --as-needed), for code
# that finds its functions by name at run time.
set(CMAKE_LINK_LIBRARY_USING_TAVIX_NO_AS_NEEDED "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>"
    "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_TAVIX_NO_AS_NEEDED_SUPPORTED TRUE)

# tavix_add_library(<area> [DEPENDS targets...] [PACKAGES imported targets...]
#                   [ALSO_NAMED alias])
# One library per area folder (static, shared in the sanitizer build), named tavix_<area>, built from the
# folder's own .cpp files (not its subfolders). DEPENDS names only areas
# below this one (tavix_check_layering refuses a cycle).
#
# Three areas are one library built from several folders, because their code
# calls each other in both directions: the base library tavix_base
# (Runtime/Allocator, Logging, Threads and Utilities: the allocator logs, the
# log routine allocates, both lock), tavix_gameobject (Runtime/GameObject
# and Runtime/Transform: a game object's hierarchy is its transforms, and a
# transform is one of its components) and tavix_math (Runtime/Math and its
# vector kernels, Runtime/Math/Simd: the kernels work on the math types, the
# math code calls the kernels). Each of their folders calls tavix_add_library
# with the shared name and keeps its own as an alias (ALSO_NAMED
# tavix_threads, tavix_transform, tavix_simd, ...).
# The sanitizer test build and the fuzz build link the areas as shared
# libraries: with static ones each of their test programs and fuzzers carried
# its own instrumented copy of the engine (about 10 GB a build, and most of its
# time spent linking).
# The sanitizer build also links tavix_player_static (tavix_add_static_player).
if(TAVIX_SANITIZE OR TAVIX_FUZZ)
  set(TAVIX_AREA_LIBRARY_TYPE SHARED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
else()
  set(TAVIX_AREA_LIBRARY_TYPE STATIC)
endif()

# tavix_optimise_engine_code(<target>)
# The sanitizer test build is also the build that proves the engine links
# optimised: inlining drops template instances an unoptimised object keeps,
# so a missing explicit instantiation shows only as a link error against
# optimised engine code. The engine's libraries (areas, shell, data builder)
# compile at -O2 there; test programs, benchmarks and fuzz replays stay
# unoptimised, which references more of the engine than optimised callers
# would, and compiles in a fraction of the time. The tests run faster too.
function(tavix_optimise_engine_code target)
  if(TAVIX_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O2)
  endif()
endfunction()

function(tavix_add_library area)
  cmake_parse_arguments(ARG "" "ALSO_NAMED" "DEPENDS;PACKAGES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
                                      "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  set(target tavix_${area})
  if(TARGET ${target})
    target_sources(${target} PRIVATE ${sources} ${headers})
  else()
    add_library(${target} ${TAVIX_AREA_LIBRARY_TYPE} ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${target} PRIVATE ${TAVIX_WARNINGS})
    tavix_optimise_engine_code(${target})
    target_compile_options(${target} PUBLIC ${TAVIX_ARCH_FLAGS})
    set_property(GLOBAL APPEND PROPERTY TAVIX_AREA_TARGETS ${target})
  endif()
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} ${ARG_PACKAGES})
  if(ARG_ALSO_NAMED)
    add_library(${ARG_ALSO_NAMED} ALIAS ${target})
  endif()
endfunction()

# Refuses a cycle among the area libraries: an area depends only on areas
# below it. Run once every area is added. Also writes, for the include check
# (cmake/CheckLayering.cmake, the test layering_includes), each area
# library's own files and the areas below it, so a header of an area above
# (one the library does not link, directly or not) is found even where it
# declares only types and no link would fail.
function(tavix_check_layering)
  get_property(targets GLOBAL PROPERTY TAVIX_AREA_TARGETS)
  set(map "")
  foreach(target IN LISTS targets)
    _tavix_visit_area(${target} "")
    get_property(below GLOBAL PROPERTY _TAVIX_LAYER_BELOW_${target})
    get_target_property(sources ${target} SOURCES)
    string(APPEND map "list(APPEND areas ${target})\n"
                      "set(below_${target} \"${below}\")\n"
                      "set(sources_${target} \"${sources}\")\n")
  endforeach()
  file(WRITE "${CMAKE_BINARY_DIR}/LayeringMap.cmake" "${map}")
endfunction()

function(_tavix_visit_area target path)
  get_property(done GLOBAL PROPERTY _TAVIX_LAYER_DONE_${target})
  if(done)
    return()
  endif()
  if(target IN_LIST path)
    list(FIND path ${target} first)
    list(SUBLIST path ${first} -1 cycle)
    list(APPEND cycle ${target})
    string(REPLACE ";" " -> " cycle "${cycle}")
    message(FATAL_ERROR "Area libraries depend on each other in a cycle: ${cycle}")
  endif()
  list(APPEND path ${target})
  set(below "")  # a called function sees its caller's variables
  get_target_property(links ${target} LINK_LIBRARIES)
  foreach(link IN LISTS links)
    if(TARGET ${link})
      get_target_property(aliased ${link} ALIASED_TARGET)
      if(aliased)
        set(link ${aliased})
      endif()
      if(link MATCHES "^tavix_" AND NOT link STREQUAL target)
        _tavix_visit_area(${link} "${path}")
        get_property(link_below GLOBAL PROPERTY _TAVIX_LAYER_BELOW_${link})
        list(APPEND below ${link} ${link_below})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES below)
  set_property(GLOBAL PROPERTY _TAVIX_LAYER_BELOW_${target} "${below}")
  set_property(GLOBAL PROPERTY _TAVIX_LAYER_DONE_${target} TRUE)
endfunction()

# The environment of test suites that start the script runtime: its own
# allocations live as long as the process and are not leaks of ours.
set(TAVIX_SCRIPT_RUNTIME_TEST_ENVIRONMENT
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/script-runtime-leaks.supp:print_suppressions=0")

# tavix_add_test(<area> [DEPENDS targets...] [OWN_MAIN | ENGINE_MAIN | MEMORY_MAIN]
#                [LABELS labels...] [ENVIRONMENT vars...] [TIMEOUT seconds] [SHARDS n])
# One GoogleTest binary per tests/<area> folder from its .cpp files. The
# main is GoogleTest's, the suite's own (OWN_MAIN; usually one call of
# RunTestsInEngine, tests/Support/TestEngine.h), the engine's usual start-up
# around the tests (ENGINE_MAIN), or the memory manager's alone (MEMORY_MAIN).
# ENVIRONMENT: NAME=value settings for every test of the binary.
# TIMEOUT: seconds each test may run (300 unless given).
# Each case is its own ctest test, run in a process of its own; with
# TAVIX_WHOLE_TEST_PROGRAMS the program is one ctest test instead (every case
# in one process, as the suites promise they can run), or SHARDS tests that
# split its cases between them by GoogleTest's sharding: starting a process
# costs more than most cases, so CI runs the programs whole.
function(tavix_add_test area)
  cmake_parse_arguments(ARG "OWN_MAIN;ENGINE_MAIN;MEMORY_MAIN;EACH_CASE" "TIMEOUT;SHARDS" "DEPENDS;LABELS;ENVIRONMENT"
                        ${ARGN})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  # A ThreadSanitizer build holds only the suites labelled tsan, and only it
  # builds them: their stress tests also run under AddressSanitizer, compiled
  # into the area's own suite.
  if(TAVIX_TSAN AND NOT "tsan" IN_LIST ARG_LABELS)
    return()
  endif()
  if(NOT TAVIX_TSAN AND "tsan" IN_LIST ARG_LABELS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  set(target tavix_${area}_tests)
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${TAVIX_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} GTest::gmock)
  if(ARG_ENGINE_MAIN)
    target_link_libraries(${target} PRIVATE tavix_testsupport_main tavix_testsupport)
  elseif(ARG_MEMORY_MAIN)
    target_link_libraries(${target} PRIVATE tavix_testsupport_memory_main)
  elseif(ARG_OWN_MAIN)
    target_link_libraries(${target} PRIVATE GTest::gtest)
  else()
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  if("tsan" IN_LIST ARG_LABELS)
    if(NOT TARGET tavix_tsan_tests_all)
      add_custom_target(tavix_tsan_tests_all)
    endif()
    add_dependencies(tavix_tsan_tests_all ${target})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # EACH_CASE: a program of a few long cases (whole player runs) runs each
  # case as a ctest test of its own in every build, so that ctest -j runs
  # them side by side instead of one after another in one process; the
  # cases' COST starts them first.
  set(cost "")
  if(ARG_EACH_CASE)
    set(cost COST 1000)
  elseif(TAVIX_WHOLE_TEST_PROGRAMS)
    _tavix_add_whole_test_program(${target} "${ARG_SHARDS}" "${ARG_LABELS}" ${ARG_TIMEOUT} "${ARG_ENVIRONMENT}")
    return()
  endif()
  # Listing a host that starts the script runtime takes seconds on a loaded
  # machine; the module's 5 s default failed the whole suite there.
  # gtest_discover_tests flattens the values of its PROPERTIES: a second
  # label or environment variable would read as a property's name and leave
  # the properties after it unset. The lists are set on the listed cases
  # afterwards, by a file ctest reads after the listing.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                       ${cost})
  set(lists "set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS [==[${ARG_LABELS}]==]")
  if(ARG_ENVIRONMENT)
    string(APPEND lists " ENVIRONMENT [==[${ARG_ENVIRONMENT}]==]")
  endif()
  file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${target}_lists.cmake"
       CONTENT "if(${target}_TESTS)\n  ${lists})\nendif()\n" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_CURRENT_BINARY_DIR}/${target}_lists.cmake")
endfunction()

function(_tavix_add_whole_test_program target shards labels timeout environment)
  if(NOT shards)
    set(shards 1)
  endif()
  # A whole program runs many cases: it gets the sum of what they may take.
  if(timeout LESS 1800)
    set(timeout 1800)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    set(name ${target})
    set(env ${environment})
    if(shards GREATER 1)
      set(name ${target}/${index})
      list(APPEND env GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index})
    endif()
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout})
    # Sharded programs are the long ones: started first, they do not end the run alone.
    if(shards GREATER 1)
      set_tests_properties(${name} PROPERTIES COST 1000)
    endif()
    if(env)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
    endif()
  endforeach()
endfunction()

# tavix_add_fuzzer(<name> [DEPENDS targets...])
# fuzz/<name>.cpp defines LLVMFuzzerTestOneInput. With TAVIX_FUZZ, or in the
# sanitizer build with clang, it becomes the fuzzer <name> and the ctest test
# <name>_replay replays its seed corpus through libFuzzer; otherwise the
# program <name>_replay runs it over fuzz/corpus/<name>/ as that test.
function(tavix_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  set(source "${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp")
  if(TAVIX_LIBFUZZER_TARGETS)
    add_executable(${name} ${source})
    target_compile_options(${name} PRIVATE ${TAVIX_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    if(NOT TARGET tavix_fuzz_all)
      add_custom_target(tavix_fuzz_all)
    endif()
    add_dependencies(tavix_fuzz_all ${name})
    # Every seed once through libFuzzer itself.
    add_test(NAME ${name}_replay COMMAND ${name} -runs=0 -rss_limit_mb=2560 "${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}")
    set_tests_properties(${name}_replay PROPERTIES LABELS "unit;fuzz" TIMEOUT 300)
  else()
    # One replay main for every target.
    if(NOT TARGET tavix_fuzz_replay_main)
      add_library(tavix_fuzz_replay_main OBJECT "${CMAKE_CURRENT_SOURCE_DIR}/ReplayMain.cpp")
      target_compile_options(tavix_fuzz_replay_main PRIVATE ${TAVIX_WARNINGS})
    endif()
    add_executable(${name}_replay ${source})
    target_compile_options(${name}_replay PRIVATE ${TAVIX_WARNINGS})
    target_link_libraries(${name}_replay PRIVATE tavix_fuzz_replay_main ${ARG_DEPENDS})
    add_test(NAME ${name}_replay COMMAND ${name}_replay "${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}")
    set_tests_properties(${name}_replay PROPERTIES LABELS "unit;fuzz" TIMEOUT 300)
  endif()
endfunction()

# tavix_add_assembly(<target> OUTPUT <dll> SOURCES <cs files...> [REFERENCES <dlls...>] [DEPENDS <targets...>]
#                    [UNSAFE] [AHEAD_OF_TIME])
# Compiles C# with Debian's mcs into a library assembly (with its .mdb
# debug file, so managed stack traces carry file and line), as part of ALL.
# UNSAFE allows unsafe code (pointers, fixed buffers).
# AHEAD_OF_TIME also compiles the assembly to native code, <dll>.so beside
# it (mono --aot, which assembles and links with binutils' as and ld): the
# script runtime loads that image instead of compiling the assembly's
# methods at their first call, which is most of a game's start-up. The
# image records the assembly and its references as they were; the runtime
# refuses it when any of them changed and compiles as before. It is
# compiled with debug information, so stack traces keep file and line.
function(tavix_add_assembly target)
  cmake_parse_arguments(ARG "UNSAFE;AHEAD_OF_TIME" "OUTPUT" "SOURCES;REFERENCES;DEPENDS" ${ARGN})
  find_program(TAVIX_MCS mcs REQUIRED)
  get_filename_component(output_dir "${ARG_OUTPUT}" DIRECTORY)
  set(options)
  if(ARG_UNSAFE)
    list(APPEND options -unsafe)
  endif()
  foreach(reference IN LISTS ARG_REFERENCES)
    list(APPEND options "-r:${reference}")
  endforeach()
  add_custom_command(OUTPUT "${ARG_OUTPUT}" "${ARG_OUTPUT}.mdb"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${output_dir}"
    COMMAND ${TAVIX_MCS} -target:library -debug -nologo -warnaserror+ "-out:${ARG_OUTPUT}" ${options} ${ARG_SOURCES}
    DEPENDS ${ARG_SOURCES} ${ARG_REFERENCES} ${ARG_DEPENDS}
    COMMENT "Compiling ${ARG_OUTPUT}"
    VERBATIM)
  set(outputs "${ARG_OUTPUT}")
  if(ARG_AHEAD_OF_TIME)
    find_program(TAVIX_MONO mono REQUIRED)
    # The compiler resolves the references by name, from their folders.
    set(reference_folders)
    foreach(reference IN LISTS ARG_REFERENCES)
      get_filename_component(folder "${reference}" DIRECTORY)
      list(APPEND reference_folders "${folder}")
    endforeach()
    list(REMOVE_DUPLICATES reference_folders)
    string(REPLACE ";" ":" reference_path "${reference_folders}")
    add_custom_command(OUTPUT "${ARG_OUTPUT}.so"
      COMMAND ${CMAKE_COMMAND} -E env "MONO_PATH=${reference_path}"
              ${TAVIX_MONO} --debug "--aot=outfile=${ARG_OUTPUT}.so" "${ARG_OUTPUT}" > /dev/null
      DEPENDS "${ARG_OUTPUT}" ${ARG_REFERENCES}
      COMMENT "Compiling ${ARG_OUTPUT} ahead of time"
      VERBATIM)
    list(APPEND outputs "${ARG_OUTPUT}.so")
  endif()
  add_custom_target(${target} ALL DEPENDS ${outputs})
  if(ARG_DEPENDS)
    add_dependencies(${target} ${ARG_DEPENDS})
  endif()
endfunction()

# tavix_link_class_library_images(<program> <assembly>...)
# Compiles assemblies of Debian's Mono class library (System, System.Xml, ...:
# Debian ships native code only for mscorlib) ahead of time into objects
# linked into the program (mono --aot=static, a few seconds each; a static
# library <program>_class_library, which tavix_add_static_player links too),
# and gives it RegisterClassLibraryImages(), which hands them to the runtime;
# the program calls it before the runtime starts. The runtime looks for images of
# installed assemblies only beside them, where a build may not write, so they
# travel inside the program. Like a script assembly's image, each records its
# assembly: a class library Debian has updated since the build refuses the
# image and is compiled at first call as before; a rebuild makes a new one.
function(tavix_link_class_library_images target)
  find_program(TAVIX_MONO mono REQUIRED)
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}_class_library")
  set(objects)
  set(declarations "")
  set(registrations "")
  foreach(assembly IN LISTS ARGN)
    string(REPLACE "." "_" symbol "${assembly}")
    find_file(TAVIX_MONO_CLASS_LIBRARY_${symbol} ${assembly}.dll PATHS /usr/lib/mono/4.5 NO_DEFAULT_PATH REQUIRED)
    # The runtime loads the assembly from the global assembly cache, which
    # the class library's folder links to.
    get_filename_component(installed "${TAVIX_MONO_CLASS_LIBRARY_${symbol}}" REALPATH)
    set(object "${folder}/${assembly}.o")
    # nodebug: without the debug information the runtime writes for an
    # image's methods, which is not well-formed DWARF once linked (readelf
    # refuses the program's); the unwind tables stay. Debian ships no debug
    # files for the class library: its stack traces have no lines either way.
    add_custom_command(OUTPUT "${object}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
      COMMAND ${TAVIX_MONO} "--aot=static,nodebug,outfile=${object}" "${installed}" > /dev/null
      DEPENDS "${installed}"
      COMMENT "Compiling the class library's ${assembly} ahead of time"
      VERBATIM)
    list(APPEND objects "${object}")
    string(APPEND declarations "extern \"C\" void* mono_aot_module_${symbol}_info;\n")
    string(APPEND registrations "    mono_aot_register_module(static_cast<void**>(mono_aot_module_${symbol}_info));\n")
  endforeach()
  set_source_files_properties(${objects} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  file(CONFIGURE OUTPUT "${folder}/ClassLibraryImages.cpp" CONTENT "\
// Generated by tavix_link_class_library_images: the class library's images
// linked into this program.
#include <mono/jit/jit.h>

${declarations}
void RegisterClassLibraryImages()
{
${registrations}}
" @ONLY)
  add_library(${target}_class_library STATIC "${folder}/ClassLibraryImages.cpp" ${objects})
  target_compile_options(${target}_class_library PRIVATE ${TAVIX_WARNINGS})
  target_link_libraries(${target}_class_library PRIVATE PkgConfig::MONO)
  target_link_libraries(${target} PRIVATE ${target}_class_library)
  set_target_properties(${target} PROPERTIES TAVIX_CLASS_LIBRARY_IMAGES ${target}_class_library)
endfunction()

# tavix_add_build_paths(<library> <NAME> <path> [<NAME> <path>...])
# A small library that holds paths of this build (programs, data sets,
# assemblies, source files that tests and tools read) as the strings
# `extern const char NAME[]`, declared in the "BuildPaths.h" it gives the
# targets that link it. The paths are the clone's own: written on the
# compile lines of a program's files they would make every one of those
# files miss the compiler cache in another clone. Here only the library's one
# generated file holds them. A path may be a generator expression
# ($<TARGET_FILE:...>).
function(tavix_add_build_paths library)
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/${library}")
  set(header "// Generated by tavix_add_build_paths: the paths of this build, defined in\n")
  string(APPEND header "// ${library}/BuildPaths.cpp of the build folder.\n#pragma once\n\n")
  set(source "// Generated by tavix_add_build_paths.\n#include \"BuildPaths.h\"\n\n")
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs name path)
    string(REPLACE "\\" "\\\\" path "${path}")
    string(REPLACE "\"" "\\\"" path "${path}")
    string(APPEND header "extern const char ${name}[];\n")
    string(APPEND source "const char ${name}[] = \"${path}\";\n")
  endwhile()
  file(CONFIGURE OUTPUT "${folder}/BuildPaths.h" CONTENT "${header}")
  file(GENERATE OUTPUT "${folder}/BuildPaths.cpp" CONTENT "${source}")
  add_library(${library} STATIC "${folder}/BuildPaths.cpp")
  set_target_properties(${library} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${library} PUBLIC "${folder}")
endfunction()

# tavix_check_build_paths()
# Fails the configure when a target's compile definitions hold a path of the
# clone (its source or build folder, or a target's file): such a definition
# is on the compile line of every file of the target, and each of them
# misses the compiler cache in another clone. Such paths go through
# tavix_add_build_paths. Run once, after every target is added.
function(tavix_check_build_paths)
  set(pending "${CMAKE_SOURCE_DIR}")
  while(pending)
    list(POP_FRONT pending dir)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirs})
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(definitions DIRECTORY "${dir}" PROPERTY COMPILE_DEFINITIONS)
    foreach(target IN LISTS targets)
      get_target_property(own ${target} COMPILE_DEFINITIONS)
      get_target_property(interface ${target} INTERFACE_COMPILE_DEFINITIONS)
      foreach(definition IN LISTS own interface)
        if(definition)
          list(APPEND definitions "${definition}")
        endif()
      endforeach()
    endforeach()
    foreach(definition IN LISTS definitions)
      string(FIND "${definition}" "${CMAKE_SOURCE_DIR}" in_source)
      string(FIND "${definition}" "${CMAKE_BINARY_DIR}" in_build)
      string(FIND "${definition}" "$<TARGET_FILE" target_file)
      if(NOT in_source EQUAL -1 OR NOT in_build EQUAL -1 OR NOT target_file EQUAL -1)
        message(FATAL_ERROR "The compile definition ${definition} (${dir}) holds a path of this clone: "
                            "give it to the code through tavix_add_build_paths instead")
      endif()
    endforeach()
  endwhile()
endfunction()

# Links the global operator new and delete family (tavix_newdelete) into every
# program of the build. Run once, after every program is added.
function(tavix_link_global_new_delete)
  set(pending "${CMAKE_SOURCE_DIR}")
  while(pending)
    list(POP_FRONT pending dir)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirs})
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        target_link_libraries(${target} PRIVATE tavix_newdelete)
      endif()
    endforeach()
  endwhile()
endfunction()

# tavix_link_engine_whole(<program>...)
# Links every area library a program reaches, directly or through other
# libraries, as a whole archive where it is a static one. A static link
# keeps only the object files something references, and an object file whose
# only entry is a static object that registers (a run-time initialisation, a
# seam it fills, a module it installs, names it interns) is referenced by
# nothing: it ran in the shared build's program and was silently missing
# from the static one. Linked whole, each area brings every file it has in
# either build, so the two programs run the same registrations.
# In the shared build only the static twins (tavix_add_static_player) are
# archives to take whole.
function(tavix_link_engine_whole)
  get_property(areas GLOBAL PROPERTY TAVIX_AREA_TARGETS)
  get_property(twins GLOBAL PROPERTY TAVIX_AREA_STATIC_TWINS)
  list(APPEND areas ${twins})
  foreach(program IN LISTS ARGN)
    set(pending ${program})
    set(seen "")
    while(pending)
      list(POP_FRONT pending target)
      foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(links ${target} ${property})
        foreach(link IN LISTS links)
          if(NOT TARGET ${link})
            continue()
          endif()
          get_target_property(aliased ${link} ALIASED_TARGET)
          if(aliased)
            set(link ${aliased})
          endif()
          if(NOT link IN_LIST seen)
            list(APPEND seen ${link})
            list(APPEND pending ${link})
          endif()
        endforeach()
      endforeach()
    endwhile()
    foreach(link IN LISTS seen)
      get_target_property(type ${link} TYPE)
      if(link IN_LIST areas AND type STREQUAL "STATIC_LIBRARY")
        set_property(TARGET ${program} PROPERTY LINK_LIBRARY_OVERRIDE_${link} WHOLE_ARCHIVE)
      endif()
    endforeach()
  endforeach()
endfunction()

# tavix_compile_test_programs_as_one_file()
# Each target under tests/ compiles its C++ sources as one file: most of a
# test file's compile time is the test framework's and the engine's headers,
# parsed once per program instead of once per file. The generated file
# includes each source by its path from the source folder (an include folder
# of every target here), so that it reads the same in every clone and the
# compiler cache serves one clone's objects to another. One file per program,
# not batches of a few, keeps the grouping fixed as files come and go: a
# clash of two files' local names shows at once to whoever adds the file.
# Sources with options of their own compile apart. Run once, after the test
# folders are added.
function(tavix_compile_test_programs_as_one_file)
  get_property(pending DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTY SUBDIRECTORIES)
  set(generated_folder "${CMAKE_BINARY_DIR}/one-file-tests")
  while(pending)
    list(POP_FRONT pending dir)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirs})
    if(NOT dir MATCHES "^${CMAKE_SOURCE_DIR}/tests/")
      continue()
    endif()
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      get_target_property(target_dir ${target} SOURCE_DIR)
      set(kept "")
      set(includes "")
      set(count 0)
      foreach(source IN LISTS sources)
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${target_dir}")
        set(own_options "")
        if(source MATCHES "\\.cpp$" AND NOT source MATCHES "\\$<")
          foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
            get_source_file_property(value "${path}" TARGET_DIRECTORY ${target} ${property})
            if(value)
              set(own_options TRUE)
            endif()
          endforeach()
          file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${path}")
          if(NOT own_options AND NOT relative MATCHES "^\\.\\.")
            string(APPEND includes "#include \"${relative}\"\n")
            math(EXPR count "${count} + 1")
            continue()
          endif()
        endif()
        list(APPEND kept "${source}")
      endforeach()
      if(count LESS 2)
        continue()
      endif()
      set(file "${generated_folder}/${target}.cpp")
      file(CONFIGURE OUTPUT "${file}" CONTENT "// Generated: the sources of ${target}, compiled as one file.\n${includes}")
      set_property(TARGET ${target} PROPERTY SOURCES ${kept} "${file}")
      target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}")
      # A test fixture in an anonymous namespace is what it should be; gcc
      # takes the included source files for headers and warns of it.
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
      endif()
    endforeach()
  endwhile()
endfunction()

# tavix_add_static_player()
# The sanitizer build links the areas as shared libraries, so every object
# file of an area is loaded and its start-up registrations run. The player as
# shipped (tools/run.sh) links static archives, which keep only the object
# files something references: a file whose only entry is a registering
# object is left out there. tavix_player_static is the player linked that
# way from the sanitizer build's own objects (each library it needs as a
# static archive of the same objects), so that CI runs the shipped link
# without a release build of its own. Run once, after every program is added.
function(tavix_add_static_player)
  if(NOT TAVIX_SANITIZE OR NOT TARGET tavix_player)
    return()
  endif()
  set(pending tavix_host tavix_playerloop tavix_base)
  set(done "")
  while(pending)
    list(POP_FRONT pending target)
    if(target IN_LIST done)
      continue()
    endif()
    list(APPEND done ${target})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      add_library(${target}_static INTERFACE)
      get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
      add_library(${target}_static STATIC $<TARGET_OBJECTS:${target}>)
      set_target_properties(${target}_static PROPERTIES ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/static-player")
      get_property(areas GLOBAL PROPERTY TAVIX_AREA_TARGETS)
      if(target IN_LIST areas)
        set_property(GLOBAL APPEND PROPERTY TAVIX_AREA_STATIC_TWINS ${target}_static)
      endif()
      get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    set(static_links "")
    foreach(link IN LISTS links)
      # Entries a call from another folder wraps its items in.
      if(link MATCHES "^::@")
        continue()
      endif()
      _tavix_own_library("${link}" own)
      if(own)
        list(APPEND pending ${own})
        list(APPEND static_links ${own}_static)
      elseif(link)
        list(APPEND static_links "${link}")
      endif()
    endforeach()
    target_link_libraries(${target}_static INTERFACE ${static_links})
  endwhile()
  add_executable(tavix_player_static $<TARGET_OBJECTS:tavix_player> $<TARGET_OBJECTS:tavix_newdelete>)
  target_link_libraries(tavix_player_static PRIVATE tavix_host_static tavix_playerloop_static)
  get_target_property(images tavix_player TAVIX_CLASS_LIBRARY_IMAGES)
  if(images)
    target_link_libraries(tavix_player_static PRIVATE ${images})
  endif()
  set_target_properties(tavix_player_static PROPERTIES ENABLE_EXPORTS ON
                        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/Classes")
  get_target_property(options tavix_player LINK_OPTIONS)
  if(options)
    target_link_options(tavix_player_static PRIVATE ${options})
  endif()
  # As the release player links its areas (tavix_link_engine_whole).
  tavix_link_engine_whole(tavix_player_static)
endfunction()

# Sets <out> to the library target <link> names (aliases resolved) when it is
# one of the project's own libraries, else to "".
function(_tavix_own_library link out)
  set(${out} "" PARENT_SCOPE)
  if(NOT TARGET "${link}")
    return()
  endif()
  get_target_property(aliased ${link} ALIASED_TARGET)
  if(aliased)
    set(link ${aliased})
  endif()
  get_target_property(imported ${link} IMPORTED)
  get_target_property(type ${link} TYPE)
  if(NOT imported AND type MATCHES "^(SHARED|STATIC|INTERFACE)_LIBRARY$")
    set(${out} ${link} PARENT_SCOPE)
  endif()
endfunction()
