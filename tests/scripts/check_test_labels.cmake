# Every test CTest knows carries the label of the tests/ folder it is registered in, so
# that `ctest -L <folder>` runs all of that folder's tests and nothing is left out.
# Usage: cmake -DCTEST=<ctest> -DBUILD_DIR=<build folder> -P check_test_labels.cmake
#
# Only ctest's plain listing is read: run in a folder of the build tree, `ctest -N` lists
# the tests registered in that folder and below it, and `-L` keeps those with a label.
cmake_minimum_required(VERSION 3.16)

# The names of the tests `ctest -N <arguments>` lists when run in folder.
function(list_tests folder out)
  execute_process(COMMAND ${CTEST} -N ${ARGN} WORKING_DIRECTORY ${folder}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE listed)
  if(NOT listed EQUAL 0)
    message(FATAL_ERROR "ctest could not list the tests of ${folder}")
  endif()
  string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" lines "${listing}")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${line}")
    string(STRIP "${name}" name)
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

list_tests(${BUILD_DIR} all)
list(LENGTH all count)
if(count EQUAL 0)
  message(FATAL_ERROR "ctest lists no tests in ${BUILD_DIR}")
endif()

# Each test's folder: the deepest folder under tests/ whose listing holds it.
file(GLOB_RECURSE testfiles ${BUILD_DIR}/tests/*/CTestTestfile.cmake)
set(folders "")
foreach(file IN LISTS testfiles)
  get_filename_component(dir ${file} DIRECTORY)
  file(RELATIVE_PATH folder ${BUILD_DIR}/tests ${dir})
  list(APPEND folders ${folder})
  list_tests(${dir} tests_${folder})
  foreach(name IN LISTS tests_${folder})
    string(LENGTH "${folder_of_${name}}" known)
    string(LENGTH "${folder}" this)
    if(this GREATER known)
      set(folder_of_${name} ${folder})
    endif()
  endforeach()
endforeach()

# The tests each folder's label names.
foreach(folder IN LISTS folders)
  list_tests(${BUILD_DIR} labelled_${folder} -L "^${folder}$")
endforeach()

set(faults 0)
foreach(name IN LISTS all)
  set(folder "${folder_of_${name}}")
  if(folder STREQUAL "")
    message(SEND_ERROR "${name}: registered outside tests/")
    math(EXPR faults "${faults} + 1")
  elseif(NOT name IN_LIST labelled_${folder})
    message(SEND_ERROR "${name}: in tests/${folder} but without the label \"${folder}\"")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()
if(faults EQUAL 0)
  message(STATUS "${count} tests, each labelled with its folder")
endif()
