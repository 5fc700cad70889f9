# Build helpers shared by every folder.

add_library(kestrel_options INTERFACE)
target_compile_options(kestrel_options INTERFACE
  -Wall -Wextra -Wpedantic -Wno-unused-parameter -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # FFmpeg's time-base macros are C compound literals, which clang names in C++ with -Wpedantic.
  target_compile_options(kestrel_options INTERFACE -Wno-c99-extensions)
endif()
# Build-folder paths are defined only where they are read, so the other objects do not depend
# on where the build folder is (a compiler cache shares them between checkouts).
target_compile_definitions(kestrel_options INTERFACE QT_NO_KEYWORDS)
if(KESTREL_SANITIZE)
  target_compile_options(kestrel_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(kestrel_options INTERFACE -fsanitize=address,undefined)
endif()

# gold (binutils, beside the compiler) links in a fraction of the default linker's processor time:
# a fifth for a Release test program, half for the test build's seventy programs and libraries.
# Linked by everything in the test build, and by the test programs and fuzz targets of the others;
# the program users get keeps the default linker.
add_library(kestrel_quick_link INTERFACE)
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=gold" KESTREL_LINKER_GOLD)
if(KESTREL_LINKER_GOLD)
  target_link_options(kestrel_quick_link INTERFACE -fuse-ld=gold)
endif()

if(KESTREL_SHARED_LIBRARIES)
  set(CMAKE_INSTALL_RPATH "$ORIGIN/../lib/kestrel;$ORIGIN")
  target_link_libraries(kestrel_options INTERFACE kestrel_quick_link)
endif()

# Flags added after the build type's to the tests' own code (tests/): scripts/test-release.sh
# builds the program as users get it and the tests at -O1, which compiles them in half the time
# of -O3 (the oracle's per-pixel figures are compiled at -O2 whatever the flags).
set(KESTREL_TEST_CODE_FLAGS "" CACHE STRING "Compile flags for the tests' own code, after the build type's")
function(kestrel_test_code_flags)
  separate_arguments(flags UNIX_COMMAND "${KESTREL_TEST_CODE_FLAGS}")
  add_compile_options(${flags})
endfunction()

# Flags added after those to the test programs' own files, not to the support they share (the
# oracle, the fixtures, user input): scripts/test-build.sh compiles them at -O0. They press,
# wait and compare through that support, so they run as fast, and a unit of theirs compiles in
# half the time of -O1 (in a cold two-core build their units' summed times fell by a fifth).
# They are the last flags of the compile line (an interface library linked after the support),
# so they may also turn off what the libraries' usage asks: scripts/test-build.sh drops the
# undefined-behaviour checks there.
set(KESTREL_TEST_PROGRAM_FLAGS "" CACHE STRING "Compile flags for the test programs' own files, after the tests' code flags")
separate_arguments(kestrel_test_program_flag_list UNIX_COMMAND "${KESTREL_TEST_PROGRAM_FLAGS}")
add_library(kestrel_test_program_options INTERFACE)
target_compile_options(kestrel_test_program_options INTERFACE ${kestrel_test_program_flag_list})
function(kestrel_test_program_flags target)
  target_link_libraries(${target} PRIVATE kestrel_test_program_options)
endfunction()

# The test programs that judge what the engines write, run against the Release build too
# (scripts/test-release.sh: ctest label "release", build target release_tests): an output that
# changes with the optimiser is a fault of the build users get. The engines' own programs: they
# need only the engine libraries and test support (51 compiles, no widgets, no resources), where
# the cutter's and the splitter's would build most of the program again (129 compiles and the
# resources).
set(KESTREL_RELEASE_TEST_PROGRAMS engine_tests engine_join_tests)

# Cases of those programs left out of the sanitizer build (gtest filter patterns, ":" between):
# cases whose worth is their judgement of many large pictures or of coding quality, which is what
# the optimiser may change, and whose code a smaller case drives in the sanitizer build, where
# the sanitizers watch it for memory faults (tests/README.md, "The build users get", says which).
# Each moved case names, in tests/README.md, the case that drives its code under the sanitizers.
set(KESTREL_RELEASE_ONLY_CASES_engine_tests
  "AvchdH264/TransportStreamRanges.*:Mpeg2CodedAgain.RealFootageKeepsItsQualityThroughEachGroupAsFfmpegDoesAtItsRate"
  ":Mpeg2/TransportStreamRanges.CopyTheGroupsAndCodeTheEndsAsTheSource/merged"
  ":Mpeg2/TransportStreamRanges.CopyTheGroupsAndCodeTheEndsAsTheSource/merged_program_stream"
  ":H264Aac/TransportStreamRanges.CopyTheGroupsAndCodeTheEndsAsTheSource/merged"
  ":Rows/Mpeg2CodedAgain.MatroskaRangesCopyTheirGroupsAndCodeTheEdgesAsTheSource/dvd_vob_vob"
  ":Rows/Mpeg2CodedAgain.MergedWithReEncodeKeepsTheSourcesCoding/ntsc_dvd_vob_mpg"
  ":Sources/RecodedHoldEnd.TheLastPictureIsShownToTheRangesEnd/mkv_coded_again"
  ":Sources/RecodedHoldEnd.TheLastPictureIsShownToTheRangesEnd/mkv_kept"
  ":EngineConvertRateStart.*:EngineSmartCut.*"
  ":Speeds/KeptCodingSpeed.EveryFieldsMomentOnceInOrder/kept_*:KeptCoding.HevcFieldsBecomeOnePictureAField"
  ":Sources/KeptCodingRate.AboutTheSourcesBitsAndFfmpegsQualityAtThem/hevc_main10"
  ":Sources/KeptCodingRate.AboutTheSourcesBitsAndFfmpegsQualityAtThem/vp9_webm")
set(KESTREL_RELEASE_ONLY_CASES_engine_join_tests
  "Transitions/JoinTransitionTiming.TheIncomingClipShowsEveryPictureAtItsTimeInStepWithItsSound/SlideLeft")

# Cases of those programs left out of the Release build: they judge no output the optimiser could
# change (error paths: a full disk, damaged or refused input, a stop, a missing file; argument
# checks; output names and leftovers), and the sanitizer build, which watches error paths for
# memory faults, runs them. Only the Release build leaves them out; a build of no sanitizers for
# debugging runs them all. A full disk under a job that codes again stays in both: what x264 codes
# there once hung on what the heap held, and only the Release build showed it (tests/README.md).
set(KESTREL_SANITIZER_ONLY_CASES_engine_tests
  "Jobs/EngineFullDisk.*_stream_copy_*:EngineConvertFailure.*:EngineOutputNames.*:OutputsInProgress.*"
  ":EngineSubtitleLimits.*"
  ":EngineUnusualInput.VideoWithoutADecodablePictureFailsInsteadOfWritingSoundOnly"
  ":EngineUnusualInput.InputsThatAreNotRegularFilesAreRefusedAtOnce"
  ":EngineConvertContainers.SoundTypeRefusesACodecItsPlayersDoNotExpect"
  ":StretchEncoderThread.AnEncodersOrAWritersFailureReachesTheCaller"
  ":StretchEncoderThread.AStretchGivenUpHalfWayEndsWithItsPicturesDropped")
set(KESTREL_SANITIZER_ONLY_CASES_engine_join_tests "JoinErrors.*:JoinUndecodableClip.*")

# Files spend half their compile time or more parsing the same headers (Qt Widgets, FFmpeg,
# gtest, Qt Test): each library and test program is compiled a few files to a unit. The files of
# one unit share one scope, so no two of them may hold private helpers of one name
# (tests/README.md, "Unity build").
option(KESTREL_UNITY_BUILD "Compile each library's and test program's files a few to a unit" ON)
set(KESTREL_UNITY_BATCH_SIZE 8 CACHE STRING "Files compiled in one unit")
function(kestrel_unity_build target)
  if(KESTREL_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${KESTREL_UNITY_BATCH_SIZE})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # A type in an anonymous namespace used by another type is no fault in a file, included or not.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# kestrel_folder_library(<target> [EXCLUDE <regex>] [DEPS <targets>...] [OWN_UNIT <files>...])
# One library per source folder, from every .cpp/.h in it (sub-folders included): static for the
# program, shared in the test build, where forty test programs each carrying a static copy of
# every library took more disk than a build machine may have. The files are compiled a few to a
# unit (kestrel_unity_build); OWN_UNIT names files (relative to the folder) compiled on their
# own because a private helper of theirs has the name of one in another file of the folder.
function(kestrel_folder_library target)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS;OWN_UNIT" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(KESTREL_SHARED_LIBRARIES)
    add_library(${target} SHARED ${sources})
    # Installed beside the program, which finds them from its own place.
    install(TARGETS ${target} LIBRARY DESTINATION lib/kestrel)
  else()
    add_library(${target} STATIC ${sources})
  endif()
  # moc's own dependency tracking misses a header added to the folder: when the file list
  # changes, drop the moc step's stamp so the next build scans the sources again.
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
  set(old_list "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" old_list)
  endif()
  if(NOT old_list STREQUAL "${sources}")
    file(WRITE "${list_file}" "${sources}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()
  # Headers are included by their path from the repository root: #include "platform/dispatch.h".
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC kestrel_options ${ARG_DEPS})
  kestrel_unity_build(${target})
  foreach(file IN LISTS ARG_OWN_UNIT)
    if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
      message(FATAL_ERROR "${target}: OWN_UNIT names ${file}, which is not in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    set_source_files_properties("${file}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# A guard against a test that hangs, and the mark every test stays under on a two-core machine
# (a longer one is split into parameterised cases or given smaller media): the slowest took 29 s
# in a whole run on two cores.
set(KESTREL_TEST_TIMEOUT 120)


# kestrel_test(<name> [DEPS <targets>...])
# One GoogleTest executable from every *_test.cpp in the current folder.
# Tests run with Qt's offscreen platform and a private settings and data folder.
function(kestrel_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*_helpers.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE kestrel_test_support ${ARG_DEPS})
  if(NOT name IN_LIST KESTREL_RELEASE_TEST_PROGRAMS)
    target_link_libraries(${name} PRIVATE kestrel_test_user_input)
  endif()
  kestrel_test_program_flags(${name})
  kestrel_unity_build(${name})
  if(DEFINED KESTREL_TEST_GROUPS_${name})
    kestrel_test_in_groups(${name} ${KESTREL_TEST_GROUPS_${name}})
    return()
  endif()
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${KESTREL_TEST_TIMEOUT})
  if(name IN_LIST KESTREL_RELEASE_TEST_PROGRAMS)
    list(APPEND properties LABELS release)
  endif()
  # NO_PRETTY_VALUES: every table names its cases; CMake would otherwise add gtest's printout of
  # the parameter to the name, and a struct prints as its bytes (pointers), so names changed with
  # each build and `ctest -R` could not name a case.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

# Programs run as a few ctest entries (gtest's shards) instead of one process per test: starting
# a test process costs 0.3-0.7 s of processor time (two hundred libraries to load, the sanitizers'
# set-up), more than many of their tests, and with a process per test it was a sixth of a run.
# Each entry holds about 40 s of tests as measured in a whole run on two cores (ctest's cost data),
# so that it stays under a third of the guard for a group on a busy two-core machine; the
# programs pass whole and shuffled (scripts/test-whole.sh). gtest deals a program's tests to its
# shards in turn, so a count, not a list of names, keeps them even: a program's entries were
# counted from its summed time in a two-core run divided by 40 s (tests/README.md, "CI figures"),
# and a test that alone takes more than a few such shares is a table of cases instead. The counts
# below come from a whole two-core run of 2026-12-15 (cores 0-1 pinned beside other work), the
# larger of it and a six-core run's entry times, summed per program and divided by 45 s. The
# journeys (10-60 s each) run two to an entry: their program loads the most libraries
# (half a second of processor time a start on an idle machine under the sanitizers, several
# times that on a busy one). The session tests got four more after a two-core run where the
# entry holding its slowest test (48 s) took 94 s.
# The join tests got thirteen more after a fresh two-core run of 2026-12-16 (cores 0-1 pinned, the
# other six busy): they summed 1,200 s in 14 entries, one of them 147 s, which on a busier
# machine ran past the group's guard.
# The session tests got five more for the table of picture sizes through every tool (30 cases,
# 195 s under the sanitizers, two at a time on a machine at load 18).
# The all-windows checks (tests/app) are sharded per language there.
set(KESTREL_TEST_GROUPS_fuzz_regression_tests 2)
set(KESTREL_TEST_GROUPS_model_tests 1)
set(KESTREL_TEST_GROUPS_guide_tests 1)
set(KESTREL_TEST_GROUPS_platform_tests 1)
set(KESTREL_TEST_GROUPS_layers_tests 1)
set(KESTREL_TEST_GROUPS_tools_shared_tests 1)
set(KESTREL_TEST_GROUPS_services_tests 1)
set(KESTREL_TEST_GROUPS_widgets_tests 2)
set(KESTREL_TEST_GROUPS_player_tests 3)
set(KESTREL_TEST_GROUPS_tools_3d_tests 3)
set(KESTREL_TEST_GROUPS_export_tests 10)
set(KESTREL_TEST_GROUPS_session_tests 49)
set(KESTREL_TEST_GROUPS_engine_tests 60)
set(KESTREL_TEST_GROUPS_tools_cutter_tests 20)
set(KESTREL_TEST_GROUPS_editing_tests 32)
set(KESTREL_TEST_GROUPS_tools_splitter_tests 18)
set(KESTREL_TEST_GROUPS_tools_collage_tests 20)
set(KESTREL_TEST_GROUPS_app_tests 8)
set(KESTREL_TEST_GROUPS_editor_export_tests 16)
set(KESTREL_TEST_GROUPS_editor_tests 9)
set(KESTREL_TEST_GROUPS_oracle_tests 14)
set(KESTREL_TEST_GROUPS_editor_panels_tests 8)
set(KESTREL_TEST_GROUPS_tools_beauty_tests 4)
set(KESTREL_TEST_GROUPS_tools_joiner_tests 5)
set(KESTREL_TEST_GROUPS_engine_join_tests 27)
set(KESTREL_TEST_GROUPS_tools_gif_tests 5)
set(KESTREL_TEST_GROUPS_tools_reverse_tests 2)
set(KESTREL_TEST_GROUPS_journey_tests 120)

# kestrel_test_in_groups(<program> <count>)
# <count> ctest entries <program>.<index>, each running its share of the program's tests in one
# process; an entry that runs no test fails, so a renamed or emptied program is noticed. A group's
# guard is a few tests' (a hang is still caught; a group of slow tests on a loaded machine is not).
set(KESTREL_TEST_GROUP_TIMEOUT 300)
function(kestrel_test_in_groups name count)
  math(EXPR last "${count} - 1")
  set(filter "")
  if(KESTREL_SANITIZE AND DEFINED KESTREL_RELEASE_ONLY_CASES_${name})
    string(JOIN "" cases ${KESTREL_RELEASE_ONLY_CASES_${name}})
    set(filter ";GTEST_FILTER=-${cases}")
  elseif(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT KESTREL_SANITIZE
         AND DEFINED KESTREL_SANITIZER_ONLY_CASES_${name})
    string(JOIN "" cases ${KESTREL_SANITIZER_ONLY_CASES_${name}})
    set(filter ";GTEST_FILTER=-${cases}")
  endif()
  foreach(index RANGE ${last})
    add_test(NAME ${name}.${index} COMMAND ${name})
    set_tests_properties(${name}.${index} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=${index}${filter}"
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      FAIL_REGULAR_EXPRESSION "Running 0 tests from"
      TIMEOUT ${KESTREL_TEST_GROUP_TIMEOUT})
    if(name IN_LIST KESTREL_RELEASE_TEST_PROGRAMS)
      set_tests_properties(${name}.${index} PROPERTIES LABELS release)
    endif()
  endforeach()
endfunction()

# kestrel_moc_only_where_needed(<directory>)
# CMAKE_AUTOMOC runs moc for every target, and most (the engines, nearly every test program) hold
# no class that needs it: each then cost a moc scan of all its files, a compile, and a wait for
# every library it links before its own files could start. Called once from the top folder after
# every target is made: a target none of whose files (or the headers named like them) declares
# Q_OBJECT, Q_GADGET or Q_NAMESPACE builds without moc; a target that does keeps it, so a new
# class is picked up as before.
function(kestrel_moc_only_where_needed directory)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(needs_moc OFF)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        # A generator expression is known only when the build is written: keep moc.
        set(needs_moc ON)
        break()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE path)
      cmake_path(REPLACE_EXTENSION path LAST_ONLY ".h" OUTPUT_VARIABLE header)
      foreach(file IN ITEMS "${path}" "${header}")
        if(EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
          file(STRINGS "${file}" declares REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
          if(declares)
            set(needs_moc ON)
            break()
          endif()
        elseif(file STREQUAL path AND NOT EXISTS "${file}")
          # Made by the build (a generated source): it may need moc.
          set(needs_moc ON)
          break()
        endif()
      endforeach()
      if(needs_moc)
        break()
      endif()
    endforeach()
    if(NOT needs_moc)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
  get_property(folders DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    kestrel_moc_only_where_needed("${folder}")
  endforeach()
endfunction()
