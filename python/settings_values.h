// The members of a settings document that the host parsed (with its own
// json module, through read_data_from_file), for process_pause_mins.

#ifndef ORVANTA_PYTHON_SETTINGS_VALUES_H_
#define ORVANTA_PYTHON_SETTINGS_VALUES_H_

#include <pybind11/pybind11.h>

namespace orvanta::python {

namespace py = pybind11;

// The members "pause", "mins", "prog" and "option_menu_mode" of the host's
// `data`: the very objects it holds, None where absent; a dict is read as
// dict.get reads it, any other mapping (collections.abc.Mapping) through
// its own get(). A `data` that is not a mapping raises TypeError.
py::tuple pause_mins_members(py::handle data);

}  // namespace orvanta::python

#endif  // ORVANTA_PYTHON_SETTINGS_VALUES_H_
