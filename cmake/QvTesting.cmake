# qv_label_test(<name> [<labels...>])
# Gives a test of tests/<folder>/ the label <folder> ("models/vantrelx" for a nested one),
# and any further labels, so that `ctest -L <folder>` runs that folder's tests. Every
# test is registered through qv_add_qtest or, for a plain add_test, followed by this.
function(qv_label_test name)
  file(RELATIVE_PATH folder ${QV_SOURCE_ROOT}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  set(labels ${folder} ${ARGN})
  list(REMOVE_DUPLICATES labels)
  set_tests_properties(${name} PROPERTIES LABELS "${labels}")
endfunction()

# qv_add_qtest(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <s>] [LABELS <l...>])
# One Qt Test executable registered with CTest. Tests run offscreen, with the
# built sample working folder and the simulator path passed in the environment, and
# with a home of their own in the build tree for what Qt keeps per user (its settings,
# the file dialogs' history, caches), so that no test writes to the user's home folder.
# The built-in families are registered when the test's application object is made:
# the whole descriptors for a test of the view, the meter window or the shell, the
# keys, maps and texts for any other.
function(qv_add_qtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test Qt5::Core ${T_LIBS})
  if(T_LIBS MATCHES "(^|;)qv_(view|window|app)(;|$)")
    target_link_libraries(${name} PRIVATE qv_test_families)
  else()
    target_link_libraries(${name} PRIVATE qv_test_family_maps)
  endif()
  target_include_directories(${name} PRIVATE ${QV_SOURCE_ROOT} ${QV_SOURCE_ROOT}/tests)
  target_compile_definitions(${name} PRIVATE
    QV_SOURCE_DIR="${QV_SOURCE_ROOT}"
    QV_DATA_DIR="${QV_SOURCE_ROOT}/data"
    QV_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(env
    "QT_QPA_PLATFORM=offscreen"
    "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:halt_on_error=1"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
    "QV_ARTIFACT_DIR=${CMAKE_BINARY_DIR}/artifacts"
    # The run limit is the TIMEOUT above (ctest's); Qt Test's own watchdog, five minutes,
    # would end a long test on a busy machine before it.
    "QTEST_FUNCTION_TIMEOUT=900000")
  set(home ${CMAKE_CURRENT_BINARY_DIR}/${name}.home)
  list(APPEND env "XDG_CONFIG_HOME=${home}/config" "XDG_CACHE_HOME=${home}/cache" "XDG_DATA_HOME=${home}/data")
  if(TARGET quorvane2-sim)
    list(APPEND env "QV_SIM=$<TARGET_FILE:quorvane2-sim>")
  endif()
  if(TARGET quorvane2)
    list(APPEND env "QV_APP=$<TARGET_FILE:quorvane2>")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
  qv_label_test(${name} ${T_LABELS})
endfunction()

# qv_add_locale_run(<name> <locale>)
# Runs the test program of qv_add_qtest test <name> once more, as the test
# "<name>_<locale>", with the computer's language set to <locale> (LC_ALL and LANG, as a
# user's desktop sets them): Qt then takes digits and signs from that locale where the
# program lets it. Qt reads them from its own locale data, so the run needs no locale
# generated on the machine. Called in the folder that registered <name>.
function(qv_add_locale_run name locale)
  add_test(NAME ${name}_${locale} COMMAND ${name})
  get_test_property(${name} ENVIRONMENT env)
  get_test_property(${name} TIMEOUT timeout)
  list(APPEND env "LC_ALL=${locale}.UTF-8" "LANG=${locale}.UTF-8")
  set_tests_properties(${name}_${locale} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${env}")
  qv_label_test(${name}_${locale})
endfunction()
