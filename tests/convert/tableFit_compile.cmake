# A step whose factory does not fit its parameter's kind does not compile, and the fitting
# steps do: compiles tableFit_compile.cpp once per case and checks the outcome and, for each
# case that must fail, that it fails on the factory's own message rather than on anything else.
# Arguments: CXX, SOURCE, INCLUDES (directories separated by "|"), WORK_DIR.

string(REPLACE "|" ";" includes "${INCLUDES}")
set(flags -std=c++17 -fsyntax-only)
foreach(dir IN LISTS includes)
  if(dir)
    list(APPEND flags -I${dir})
  endif()
endforeach()

function(compile outcome message)
  execute_process(COMMAND ${CXX} ${flags} ${ARGN} ${SOURCE}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out
                  WORKING_DIRECTORY ${WORK_DIR})
  set(${outcome} ${result} PARENT_SCOPE)
  set(${message} "${out}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${WORK_DIR})
compile(result out -DFIT)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fitting steps do not compile:\n${out}")
endif()

# Each case and the words its compiler's message must hold.
set(cases
  "VALUE_OF_A_RANGE|value() reads a DOUBLE parameter or a ranked list"
  "VALUE_OF_AN_ENUM|value() reads a DOUBLE parameter or a ranked list"
  "VALUE_OF_A_RANGE_LIST|value() reads a DOUBLE parameter or a ranked list"
  "RANGE_OF_A_DOUBLE|range() reads a DOUBLE_RANGE parameter"
  "WORD_OF_A_DOUBLE|word() reads an ENUM parameter"
  "LEARN_OF_A_RANGE|learn() reads a DOUBLE parameter"
  "VALUE_OF_A_FLAG|no matching function")
foreach(case IN LISTS cases)
  string(FIND "${case}" "|" bar)
  string(SUBSTRING "${case}" 0 ${bar} name)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${case}" ${start} -1 expected)
  compile(result out -D${name})
  if(result EQUAL 0)
    message(FATAL_ERROR "${name} compiles")
  endif()
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name} fails without \"${expected}\":\n${out}")
  endif()
  message(STATUS "${name}: does not compile (${expected})")
endforeach()
