#include "python/settings_values.h"

#include <string>

namespace orvanta::python {

namespace {

py::object to_python_int(const SettingsValue::Integer& integer) {
  PyObject* number = PyLong_FromString(integer.digits.c_str(), nullptr, 10);
  if (number == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(number);
}

}  // namespace

// Recursive: a parsed document nests at most kMaxSettingsDepth levels.
py::object to_python(const SettingsValue& value) {
  struct Converter {
    py::object operator()(std::nullptr_t) const { return py::none(); }
    py::object operator()(bool b) const { return py::bool_(b); }
    py::object operator()(const SettingsValue::Integer& i) const { return to_python_int(i); }
    py::object operator()(double d) const { return py::float_(d); }
    py::object operator()(const std::string& s) const { return py::str(s); }
    py::object operator()(const SettingsValue::Array& array) const {
      py::list list(array.size());
      for (std::size_t i = 0; i < array.size(); ++i) {
        list[i] = to_python(array[i]);
      }
      return list;
    }
    py::object operator()(const SettingsValue::Object& object) const {
      py::dict dict;
      for (const auto& [name, member] : object) dict[py::str(name)] = to_python(member);
      return dict;
    }
  };
  return std::visit(Converter{}, value.data());
}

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
