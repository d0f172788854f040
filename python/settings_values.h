// The settings document between the core and the host's Python objects,
// for read_data_from_file and process_pause_mins.
//
// Values are built straight from the parsed document, as the host's own
// json module builds them: no JSON text in between.

#ifndef ORVANTA_PYTHON_SETTINGS_VALUES_H_
#define ORVANTA_PYTHON_SETTINGS_VALUES_H_

#include <pybind11/pybind11.h>

#include "strategy/settings/settings_value.h"

namespace orvanta::python {

namespace py = pybind11;

// None, bool, int (any size; one beyond the interpreter's limit on digits
// raises its ValueError, as json.loads does), float (NaN and infinities
// included), str, list, or dict with the members in document order.
py::object to_python(const SettingsValue& value);

// The members "pause", "mins", "prog" and "option_menu_mode" of the host's
// dict `data`: the very objects it holds, None where absent. A `data` that
// is not a dict raises TypeError.
py::tuple pause_mins_members(py::handle data);

}  // namespace orvanta::python

#endif  // ORVANTA_PYTHON_SETTINGS_VALUES_H_
