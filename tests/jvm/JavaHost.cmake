# The steps both Java host tests share, included by their scripts (run with cmake -P).

# Runs a Java host class under -Xcheck:jni, prints what it wrote and sets `all` to it; starts
# `problems` with an exit other than 0 and a missing success line (`passed`).
# run_java_host(WHAT "the Java host" PASSED "JVM HOST TEST PASSED" [TIMEOUT s] ARGS class args...)
function(run_java_host)
  cmake_parse_arguments(host "" "WHAT;PASSED;TIMEOUT" "ARGS" ${ARGN})
  set(timeout "")
  if(host_TIMEOUT)
    set(timeout TIMEOUT ${host_TIMEOUT})
  endif()
  execute_process(
    COMMAND ${JAVA} -Xcheck:jni -cp ${CLASSES} ${host_ARGS}
    ${timeout}
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  message("${out}${err}")
  set(found "")
  if(NOT rc EQUAL 0)
    list(APPEND found "${host_WHAT} exited with ${rc}")
  endif()
  if(NOT "${out}${err}" MATCHES "${host_PASSED}")
    list(APPEND found "${host_WHAT} did not report success")
  endif()
  set(all "${out}${err}" PARENT_SCOPE)
  set(problems "${found}" PARENT_SCOPE)
endfunction()

# Fails the test with every problem found, one a line.
function(report_problems title)
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "${title} failed:\n  ${text}")
  endif()
endfunction()
