# cmake -DPROGRAM=<test.exe> -DEMULATOR=<wine> -DRESULTS=<file> [-DFUNCTIONS=<f;g>] -P RunQtTest.cmake
# Runs one Qt Test program (only the test functions FUNCTIONS when given) under the emulator with
# its results written to RESULTS (plain text), prints them and fails when the program failed or
# wrote no results.
file(REMOVE ${RESULTS})
execute_process(COMMAND ${EMULATOR} ${PROGRAM} -o ${RESULTS},txt ${FUNCTIONS} RESULT_VARIABLE status)
if(EXISTS ${RESULTS})
    file(READ ${RESULTS} results)
    message("${results}")
else()
    message(FATAL_ERROR "${PROGRAM} wrote no results (exit status ${status})")
endif()
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} failed (exit status ${status})")
endif()
