// The module `Orvanta` as the host imports it.
//
// create_module binds the host's modules Tavrin, Percentages and Live_Graph,
// in that order, and defines the operations; a missing host module fails
// with an ImportError that names it, and no operation is offered. It reads
// no file, opens no window and starts no thread.

#ifndef ORVANTA_PYTHON_ORVANTA_MODULE_H_
#define ORVANTA_PYTHON_ORVANTA_MODULE_H_

#include <pybind11/pybind11.h>

#include <exception>

namespace orvanta::python {

pybind11::module_ create_module();

// The body of a PyInit_Orvanta: the module that `make` returns, or nullptr
// with the Python error of its failure set.
//
// The module init is written by hand rather than with PYBIND11_MODULE so
// that the error of a missing host module reaches the host as itself.
template <class Make>
PyObject* init_module(Make make) {
  try {
    return make().release().ptr();
  } catch (pybind11::error_already_set& error) {
    error.restore();
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_ImportError, error.what());
  }
  return nullptr;
}

}  // namespace orvanta::python

#endif  // ORVANTA_PYTHON_ORVANTA_MODULE_H_
