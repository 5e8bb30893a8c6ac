# The MSVC-ABI DLLs' export and import tables, read with llvm-readobj as the host's linker and
# loader see them: paramtrans.dll exports the entry under its C and C++ names, the entry that
# never throws and the logging class's own members with MSVC's names, imports put and sync
# from tracewell.dll, and needs no DLL but the VC++ runtime's and the system's. The explain
# texts are in the driver, not in the DLL; the import library names the C++ entry.
#   cmake -DREADOBJ=... -DNM=... -DPARAMTRANS_DLL=... -DPARAMTRANS_LIB=... -DTRACEWELL_DLL=...
#         -DDRIVER=... -P exports_msvc.cmake
cmake_minimum_required(VERSION 3.16)

# exports_var: the sorted exported names; imports_var: "dll|symbol" for every imported symbol.
function(read_tables binary exports_var imports_var)
  execute_process(COMMAND ${READOBJ} --coff-exports --coff-imports ${binary}
    OUTPUT_VARIABLE dump RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${READOBJ} ${binary} failed")
  endif()
  string(REPLACE "\n" ";" lines "${dump}")
  set(exports "")
  set(imports "")
  set(block "")
  set(dll "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^(Export|Import) {$")
      set(block "${CMAKE_MATCH_1}")
    elseif(block STREQUAL "Export" AND line MATCHES "^  Name: (.+)$")
      list(APPEND exports "${CMAKE_MATCH_1}")
    elseif(block STREQUAL "Import" AND line MATCHES "^  Name: (.+)$")
      string(TOLOWER "${CMAKE_MATCH_1}" dll)
    elseif(block STREQUAL "Import" AND line MATCHES "^  Symbol: ([^ ]+)")
      list(APPEND imports "${dll}|${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(SORT exports)
  set(${exports_var} "${exports}" PARENT_SCOPE)
  set(${imports_var} "${imports}" PARENT_SCOPE)
endfunction()

function(expect_equal what actual expected)
  list(SORT expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(SEND_ERROR "${what}:\n  found    ${actual}\n  expected ${expected}")
  endif()
endfunction()

# What a host machine has or gets with the VC++ 2015-2022 redistributable, and tracewell.dll.
function(expect_shippable_imports binary imports)
  foreach(entry IN LISTS imports)
    string(REGEX REPLACE "\\|.*" "" dll "${entry}")
    if(NOT dll MATCHES "^(kernel32|advapi32|ntdll|msvcp140|vcruntime140|ucrtbase|tracewell|paramtrans)\\.dll$"
       AND NOT dll MATCHES "^api-ms-win-")
      message(SEND_ERROR "${binary} needs ${dll}, which neither Windows nor the VC++ runtime gives")
    endif()
    if(dll MATCHES "d\\.dll$" AND dll MATCHES "^(msvcp|vcruntime|ucrtbase)")
      message(SEND_ERROR "${binary} needs the debug runtime ${dll}")
    endif()
  endforeach()
endfunction()

function(imports_from dll imports out_var)
  set(symbols "")
  foreach(entry IN LISTS imports)
    if(entry MATCHES "^${dll}\\|(.+)$")
      list(APPEND symbols "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(SORT symbols)
  set(${out_var} "${symbols}" PARENT_SCOPE)
endfunction()

set(string_type "AEBV?$basic_string@DU?$char_traits@D@std@@V?$allocator@D@2@@std@@")
read_tables(${PARAMTRANS_DLL} exports imports)
expect_equal("paramtrans.dll exports" "${exports}"
  "transParamsToSettings;?transParamsToSettings@@YA_NPEBD00@Z;transParamsToSettingsWithStatus;?put@Tracewell@@SAX${string_type}0@Z;??4Tracewell@@QEAAAEAV0@AEBV0@@Z;??4Tracewell@@QEAAAEAV0@$$QEAV0@@Z")
imports_from("tracewell\\.dll" "${imports}" from_tracewell)
expect_equal("paramtrans.dll imports from tracewell.dll" "${from_tracewell}"
  "?put@Tracewell@@SAX${string_type}00@Z;?sync@Tracewell@@SAXXZ")
expect_shippable_imports(${PARAMTRANS_DLL} "${imports}")

read_tables(${TRACEWELL_DLL} exports imports)
expect_equal("tracewell.dll exports" "${exports}"
  "?put@Tracewell@@SAX${string_type}00@Z;?sync@Tracewell@@SAXXZ")
expect_shippable_imports(${TRACEWELL_DLL} "${imports}")

read_tables(${DRIVER} exports imports)
expect_shippable_imports(${DRIVER} "${imports}")

# The import library a host links: it resolves the C++ entry and the plain one.
execute_process(COMMAND ${NM} ${PARAMTRANS_LIB} OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
foreach(name "__imp_?transParamsToSettings@@YA_NPEBD00@Z" "__imp_transParamsToSettings"
             "__imp_transParamsToSettingsWithStatus")
  string(FIND "${symbols}" " ${name}\n" at)
  if(NOT result EQUAL 0 OR at EQUAL -1)
    message(SEND_ERROR "${PARAMTRANS_LIB} lacks ${name}")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/explain_texts.cmake)
expect_explain_texts_in_driver_only(${PARAMTRANS_DLL} ${DRIVER})
