// The entry point of the shipped module: the operations on the machine's
// clock, pointer and environment, and nothing else.

#include "python/orvanta_module.h"

extern "C" PYBIND11_EXPORT PyObject* PyInit_Orvanta() {
  return orvanta::python::init_module(orvanta::python::create_module);
}
