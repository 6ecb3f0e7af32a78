#pragma once
// What every JNI call of the core needs: the VM, the calling thread's environment, and the
// Java classes and static methods it calls, each looked up once.
//
// Classes are looked up at JNI_OnLoad, on the thread that loads the library, where FindClass
// uses the app's class loader; a thread the core attached itself would get the system class
// loader, which does not know the app's classes. They are kept as global references. Method
// ids are looked up at their first call and kept, a missing one too (a loaded class does not
// gain methods). A thread the core attaches to the VM is detached when it ends.
#include <jni.h>

#include <initializer_list>
#include <string>

namespace jnirt {

// Keeps the VM and looks up the classes (slash form). A class missing then is looked up again
// when first asked for (on a thread of the VM's own it may be found).
void start(JavaVM* vm, std::initializer_list<const char*> classPaths);

// The calling thread's environment, attaching the thread when it is not attached yet (it is
// detached again when it ends). Null when there is no VM or the thread cannot be attached.
JNIEnv* env();

// The class, as a global reference; null (nothing pending) when it cannot be found.
jclass findClass(JNIEnv* env, const std::string& classPath);

// The static method of that class; null (nothing pending) when the class has none.
jmethodID staticMethod(JNIEnv* env, jclass cls, const std::string& classPath, const std::string& name,
                       const std::string& signature);

// Clears a pending Java exception; answers whether there was one.
bool clearException(JNIEnv* env);

// UTF-8 text to a new Java string (a local reference; null, with an exception pending, when
// the VM cannot make it), and a Java string (null: "") to UTF-8.
jstring newString(JNIEnv* env, const std::string& text);
std::string readString(JNIEnv* env, jstring s);

// Clears the exception a Java method threw and answers its toString() for a log line.
std::string takeException(JNIEnv* env);

}  // namespace jnirt
