# Plays the read-through with the headless driver, then with the JVM device host under
# -Xcheck:jni, and checks the host's verdict and the library's log lines.
# -DJAVA -DCLASSES -DLIBRARY -DHELPER -DDRIVER -DAPK -DSCRIPT -DWORK
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/writable)
execute_process(
  COMMAND ${DRIVER} --headless --script ${SCRIPT} --trace ${WORK}/driver.jsonl --assets ${APK}
  RESULT_VARIABLE driver_rc
  OUTPUT_VARIABLE driver_out
  ERROR_VARIABLE driver_err)
if(NOT driver_rc EQUAL 0)
  message(FATAL_ERROR "the driver could not play ${SCRIPT} (${driver_rc}):\n${driver_out}${driver_err}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/JavaHost.cmake)
run_java_host(WHAT "the device host" PASSED "DEVICE HOST TEST PASSED" TIMEOUT 170
              ARGS com.quillora.hosttest.DeviceHostTest ${LIBRARY} ${HELPER} ${APK} ${WORK}/writable/ ${SCRIPT}
                   ${WORK}/driver.jsonl)
if(all MATCHES "WARNING|FATAL ERROR in native method")
  list(APPEND problems "-Xcheck:jni found a misuse of JNI")
endif()
if(all MATCHES "NoSuchMethodError|NoClassDefFoundError|is missing")
  list(APPEND problems "a Java class or method was not found")
endif()
if(all MATCHES "file not found|cannot open the archive")
  list(APPEND problems "an asset was not found in the archive")
endif()
# The four natives that need the GL thread, called once from the UI thread.
foreach(native nativeRender nativeStep nativeSurfaceChanged)
  if(NOT all MATCHES "jni: ${native} must come from the GL thread \\(the one that called nativeInit\\); ignored")
    list(APPEND problems "${native} from the UI thread was not refused with its log line")
  endif()
endforeach()
if(NOT all MATCHES "jni: nativeInit must come from the GL thread with its context current; ignored")
  list(APPEND problems "nativeInit from the UI thread was not refused with its log line")
endif()
if(NOT all MATCHES "glue: end of unknown touch 3, ignored")
  list(APPEND problems "the touch sent after its cancel did not reach the engine in order")
endif()
report_problems("JVM device host test")
