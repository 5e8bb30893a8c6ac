# --explain and --schema live in the driver: the DLL holds none of their texts, the driver
# holds them. Included by the export-table checks of both Windows builds.
function(expect_explain_texts_in_driver_only dll driver)
  foreach(text "nearest known key" "names no kind" "draft/2020-12")
    file(STRINGS ${dll} in_dll REGEX "${text}")
    file(STRINGS ${driver} in_driver REGEX "${text}")
    if(in_dll)
      message(SEND_ERROR "${dll} holds the explain text \"${text}\"")
    endif()
    if(NOT in_driver)
      message(SEND_ERROR "${driver} lacks the explain text \"${text}\"")
    endif()
  endforeach()
endfunction()
