// Compiled with the module's compiler and flags against the Windows
// Python's headers: the build fails where mingw lays out a type that the
// headers share with python3XY.dll (built with MSVC) otherwise than the
// headers say, or where they are configured for another build of the DLL.

#include <Python.h>

#include <cstddef>
#include <ctime>

static_assert(sizeof(void*) == SIZEOF_VOID_P);
static_assert(sizeof(std::size_t) == SIZEOF_SIZE_T && alignof(std::size_t) == ALIGNOF_SIZE_T);
static_assert(sizeof(Py_ssize_t) == SIZEOF_SIZE_T && sizeof(Py_ssize_t) == sizeof(void*));
static_assert(sizeof(Py_hash_t) == sizeof(Py_ssize_t));
static_assert(sizeof(long) == SIZEOF_LONG && alignof(long) == ALIGNOF_LONG);
static_assert(sizeof(long long) == SIZEOF_LONG_LONG);
static_assert(sizeof(wchar_t) == SIZEOF_WCHAR_T);
static_assert(sizeof(std::time_t) == SIZEOF_TIME_T);
static_assert(sizeof(double) == SIZEOF_DOUBLE && sizeof(float) == SIZEOF_FLOAT);

// MSVC starts a new unit of storage when the type of a bit field changes;
// GCC's own rule packs the two fields into one int. mingw must follow
// MSVC's rule (-mms-bitfields, its default) for the bit fields of the
// headers' structs.
struct MixedBitFields {
  char a : 1;
  int b : 1;
};
static_assert(sizeof(MixedBitFields) == 2 * sizeof(int),
              "bit fields are not laid out as MSVC does (-mms-bitfields)");

// python3XY.dll of a Windows release exports no debug-build API
// (_Py_RefTotal, _Py_NegativeRefcount, ...); a module that saw those
// declarations would import what the DLL lacks.
#if defined(Py_DEBUG) || defined(Py_REF_DEBUG) || defined(Py_TRACE_REFS)
#error "built against the headers of a debug build of Python"
#endif
