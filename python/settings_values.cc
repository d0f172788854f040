#include "python/settings_values.h"

#include <string>

namespace orvanta::python {

py::tuple pause_mins_members(py::handle data) {
  const bool dict = PyDict_Check(data.ptr());
  if (!dict) {
    const py::object mapping = py::module_::import("collections.abc").attr("Mapping");
    const int is_mapping = PyObject_IsInstance(data.ptr(), mapping.ptr());
    if (is_mapping < 0) throw py::error_already_set();
    if (is_mapping == 0) {
      throw py::type_error("data must be the settings as a dict or another mapping, not " +
                           std::string(py::str(py::type::handle_of(data).attr("__name__"))));
    }
  }
  py::tuple members(4);
  std::size_t i = 0;
  for (const char* name : {"pause", "mins", "prog", "option_menu_mode"}) {
    if (!dict) {
      // Another mapping is read through its own get(), as the host reads it.
      members[i++] = data.attr("get")(py::str(name));
      continue;
    }
    PyObject* member = PyDict_GetItemWithError(data.ptr(), py::str(name).ptr());
    if (member == nullptr && PyErr_Occurred()) throw py::error_already_set();
    members[i++] = member != nullptr ? py::reinterpret_borrow<py::object>(member) : py::none();
  }
  return members;
}

}  // namespace orvanta::python
