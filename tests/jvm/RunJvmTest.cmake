# Runs the Java host against libgame.so and checks its verdict and the library's log lines.
# -DJAVA -DCLASSES -DMODE (full|lacking) -DLIBRARY -DASSETS -DWORK
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${JAVA} -Xcheck:jni -cp ${CLASSES} com.quillora.hosttest.JvmHostTest ${MODE} ${LIBRARY} ${ASSETS} ${WORK}/
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
message("${out}${err}")
set(all "${out}${err}")

set(problems "")
if(NOT rc EQUAL 0)
  list(APPEND problems "the Java host exited with ${rc}")
endif()
if(NOT all MATCHES "JVM HOST TEST PASSED")
  list(APPEND problems "the Java host did not report success")
endif()
# A missing method is cleared without the JVM's own error report.
if(all MATCHES "NoSuchMethodError|NoClassDefFoundError")
  list(APPEND problems "a failed lookup was reported by the JVM")
endif()
if(all MATCHES "WARNING in native method")
  list(APPEND problems "-Xcheck:jni found a misuse of JNI")
endif()
string(REGEX MATCHALL "jni:此方法不存在" missing "${all}")
list(LENGTH missing missing_count)
if(MODE STREQUAL "lacking")
  # One press of the more button: one line for the void call, none for the dropped analytics.
  if(NOT missing_count EQUAL 1)
    list(APPEND problems "expected one \"jni:此方法不存在\" line, got ${missing_count}")
  endif()
else()
  if(NOT missing_count EQUAL 0)
    list(APPEND problems "a method of the full host was reported missing")
  endif()
  if(NOT all MATCHES "jni: sendMSG_toNetRuzador threw java.lang.RuntimeException: host failure on purpose; cleared")
    list(APPEND problems "the host method's exception was not logged as cleared")
  endif()
endif()
if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "JVM host test (${MODE}) failed:\n  ${text}")
endif()
