# The JNI headers libgame.so is compiled against. Nothing is linked: the VM that loads the
# library brings itself. A JDK has jni.h with a platform jni_md.h beside it (include/linux/);
# the NDK's sysroot has one jni.h that stands alone, and so does a copy of it elsewhere.
#
#   pb_find_jni_headers()
#
# Makes the target pb::jni (include directories only, also in PB_JNI_INCLUDE_DIRS) when jni.h
# and everything it includes are there; otherwise sets PB_JNI_MISSING to what is missing, for the caller to report.
# PB_JNI_INCLUDE_DIR names the folder of jni.h when it is in none of the usual places.

set(PB_JNI_INCLUDE_DIR "" CACHE PATH "Folder holding jni.h (looked up when empty)")

function(pb_find_jni_headers)
  if(TARGET pb::jni)
    return()
  endif()
  set(hints "")
  if(PB_JNI_INCLUDE_DIR)
    set(hints ${PB_JNI_INCLUDE_DIR})
  elseif(NOT CMAKE_SYSTEM_NAME STREQUAL "Android")
    # A JDK: FindJNI's include paths (set even when it finds no JVM library to link, which
    # libgame.so does not need), JAVA_HOME, or the JDK that javac belongs to.
    find_package(JNI QUIET)
    if(JAVA_INCLUDE_PATH)
      list(APPEND hints ${JAVA_INCLUDE_PATH})
    endif()
    if(DEFINED ENV{JAVA_HOME})
      list(APPEND hints "$ENV{JAVA_HOME}/include")
    endif()
    find_program(PB_JAVAC javac)
    if(PB_JAVAC)
      file(REAL_PATH "${PB_JAVAC}" javac_real)
      get_filename_component(jdk_bin "${javac_real}" DIRECTORY)
      get_filename_component(jdk "${jdk_bin}" DIRECTORY)
      list(APPEND hints "${jdk}/include")
    endif()
  endif()
  # On an Android toolchain the search is rooted in the NDK's sysroot, where jni.h is in
  # usr/include; a folder the compiler searches anyway is left off its command line.
  find_path(PB_JNI_H jni.h HINTS ${hints})
  if(NOT PB_JNI_H)
    set(PB_JNI_MISSING "jni.h (a JDK, the NDK's sysroot, or -DPB_JNI_INCLUDE_DIR=<folder of jni.h>)"
        PARENT_SCOPE)
    return()
  endif()
  set(dirs ${PB_JNI_H})
  file(STRINGS "${PB_JNI_H}/jni.h" md_include REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]jni_md\\.h[>\"]")
  if(md_include)
    string(TOLOWER "${CMAKE_SYSTEM_NAME}" system)
    find_path(PB_JNI_MD_H jni_md.h HINTS ${PB_JNI_H} ${PB_JNI_H}/${system} ${PB_JNI_H}/linux
              ${PB_JNI_H}/android NO_DEFAULT_PATH)
    if(NOT PB_JNI_MD_H)
      set(PB_JNI_MISSING "jni_md.h, which ${PB_JNI_H}/jni.h includes" PARENT_SCOPE)
      return()
    endif()
    list(APPEND dirs ${PB_JNI_MD_H})
  endif()
  add_library(pb::jni INTERFACE IMPORTED GLOBAL)
  set_target_properties(pb::jni PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${dirs}")
  set(PB_JNI_INCLUDE_DIRS ${dirs} PARENT_SCOPE)
  message(STATUS "JNI headers: ${dirs}")
endfunction()
