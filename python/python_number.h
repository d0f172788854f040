// A Python number as a value type for the core's templates over numbers:
// every comparison and every operation is Python's own, so a host's
// integers of any size are computed exactly, and an integer and a real
// compare exactly as Python compares them.
//
// A failing operation (a MemoryError of a huge power, a comparison that the
// number's type refuses) throws pybind11::error_already_set with Python's
// exception set. Every use holds the GIL.

#ifndef ORVANTA_PYTHON_PYTHON_NUMBER_H_
#define ORVANTA_PYTHON_PYTHON_NUMBER_H_

#include <pybind11/pybind11.h>

#include <string>

namespace orvanta::python {

namespace py = pybind11;

class PythonNumber {
 public:
  explicit PythonNumber(long long value) : object_(steal(PyLong_FromLongLong(value))) {}
  explicit PythonNumber(py::object object) : object_(std::move(object)) {}

  const py::object& object() const { return object_; }

  // REQUIRES: an int whose value fits a long long.
  explicit operator long long() const {
    const long long value = PyLong_AsLongLong(object_.ptr());
    if (value == -1 && PyErr_Occurred() != nullptr) throw py::error_already_set();
    return value;
  }

  friend bool operator<(const PythonNumber& a, const PythonNumber& b) {
    return compare(a, b, Py_LT);
  }
  friend bool operator<=(const PythonNumber& a, const PythonNumber& b) {
    return compare(a, b, Py_LE);
  }
  friend bool operator>(const PythonNumber& a, const PythonNumber& b) {
    return compare(a, b, Py_GT);
  }
  // Python's ==, without the shortcut for an object compared with itself:
  // NaN is not equal to itself.
  friend bool operator==(const PythonNumber& a, const PythonNumber& b) {
    return compare(a, b, Py_EQ);
  }
  // A product of huge integers may take a while, and a power is a chain of
  // them: the host's pending signals are handled after each one.
  friend PythonNumber operator*(const PythonNumber& a, const PythonNumber& b) {
    PythonNumber product(steal(PyNumber_Multiply(a.object_.ptr(), b.object_.ptr())));
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    return product;
  }
  friend PythonNumber operator-(const PythonNumber& a, const PythonNumber& b) {
    return PythonNumber(steal(PyNumber_Subtract(a.object_.ptr(), b.object_.ptr())));
  }

 private:
  static py::object steal(PyObject* result) {
    if (result == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(result);
  }
  static bool compare(const PythonNumber& a, const PythonNumber& b, int op) {
    const py::object result = steal(PyObject_RichCompare(a.object_.ptr(), b.object_.ptr(), op));
    const int truth = PyObject_IsTrue(result.ptr());
    if (truth < 0) throw py::error_already_set();
    return truth == 1;
  }

  py::object object_;
};

}  // namespace orvanta::python

#endif  // ORVANTA_PYTHON_PYTHON_NUMBER_H_
