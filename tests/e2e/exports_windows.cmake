# The export tables of the Windows DLLs, read with objdump as the application's loader sees
# them: paramtrans.dll exports the entry under its C and C++ names, the entry
# that never throws and the logging class's own members, tracewell.dll
# put and sync, and neither needs another DLL than tracewell.dll and the system's.
# The explain texts are in the driver, not in the DLL.
#   cmake -DOBJDUMP=... -DPARAMTRANS_DLL=... -DTRACEWELL_DLL=... -DDRIVER=... -P exports_windows.cmake
cmake_minimum_required(VERSION 3.16)

function(read_table binary names_var imports_var)
  execute_process(COMMAND ${OBJDUMP} -p ${binary} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${binary} failed")
  endif()
  string(REPLACE "\n" ";" lines "${dump}")
  set(names "")
  set(imports "")
  set(in_table FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "\\[Ordinal/Name Pointer\\] Table")
      set(in_table TRUE)
    elseif(in_table AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
      list(APPEND names "${CMAKE_MATCH_1}")
    elseif(in_table)
      set(in_table FALSE)
    endif()
    if(line MATCHES "DLL Name: (.+)$")
      string(TOLOWER "${CMAKE_MATCH_1}" dll)
      list(APPEND imports "${dll}")
    endif()
  endforeach()
  list(SORT names)
  set(${names_var} "${names}" PARENT_SCOPE)
  set(${imports_var} "${imports}" PARENT_SCOPE)
endfunction()

function(expect_equal what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(SEND_ERROR "${what}:\n  found    ${actual}\n  expected ${expected}")
  endif()
endfunction()

# Only DLLs that every Windows has may be needed besides tracewell.dll.
function(expect_system_imports binary imports)
  foreach(dll IN LISTS imports)
    if(NOT dll MATCHES "^(kernel32|advapi32|msvcrt|user32|ntdll|tracewell|paramtrans)\\.dll$"
       AND NOT dll MATCHES "^api-ms-win-")
      message(SEND_ERROR "${binary} needs ${dll}, which is not beside it on a Windows machine")
    endif()
  endforeach()
endfunction()

set(string_type "NSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE")
read_table(${PARAMTRANS_DLL} names imports)
set(expected
  "_ZN9Tracewell3putERK${string_type}S7_"
  "_ZN9TracewellaSEOS_"
  "_ZN9TracewellaSERKS_"
  "_Z21transParamsToSettingsPKcS0_S0_"
  "transParamsToSettings"
  "transParamsToSettingsWithStatus")
list(SORT expected)
expect_equal("paramtrans.dll exports" "${names}" "${expected}")
expect_system_imports(${PARAMTRANS_DLL} "${imports}")
if(NOT "tracewell.dll" IN_LIST imports)
  message(SEND_ERROR "paramtrans.dll does not import tracewell.dll: ${imports}")
endif()

read_table(${TRACEWELL_DLL} names imports)
set(expected "_ZN9Tracewell3putERK${string_type}S7_S7_" "_ZN9Tracewell4syncEv")
list(SORT expected)
expect_equal("tracewell.dll exports" "${names}" "${expected}")
expect_system_imports(${TRACEWELL_DLL} "${imports}")

read_table(${DRIVER} names imports)
expect_system_imports(${DRIVER} "${imports}")

include(${CMAKE_CURRENT_LIST_DIR}/explain_texts.cmake)
expect_explain_texts_in_driver_only(${PARAMTRANS_DLL} ${DRIVER})
