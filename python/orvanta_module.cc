// The module `Orvanta`: a translator between the host's Python values and
// the library's core. Each operation converts its arguments, calls the core
// and converts its result; the logic is the core's.

#include "python/orvanta_module.h"

#include <pybind11/eval.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "orvanta/version.h"
#include "python/host_adapters.h"
#include "python/platform.h"
#include "python/python_number.h"
#include "python/settings_values.h"
#include "strategy/estimation/optimal_base_unit.h"
#include "strategy/estimation/simulated_run.h"
#include "strategy/estimation/success_percentage.h"
#include "strategy/live/live_run.h"
#include "strategy/live/opening_observation.h"
#include "strategy/live/street_drag.h"
#include "strategy/rules/bet_sizing.h"
#include "strategy/rules/errors.h"
#include "strategy/rules/mail_address.h"
#include "strategy/rules/streets.h"
#include "strategy/settings/settings_file.h"

namespace orvanta::python {
namespace {

using namespace pybind11::literals;

// "operation: argument", how every refusal of an argument starts.
std::string argument(const char* operation, const char* name) {
  return std::string(operation) + ": " + name;
}

// The third entry of lst reads "last_two_streets_hit: lst[2]": positions count from 0, as in
// Python.
std::string element(const char* operation, const char* name, std::size_t position) {
  return argument(operation, name) + "[" + std::to_string(position) + "]";
}

// The first `count` values of a list as reals; what follows is not looked at.
std::vector<double> leading_reals(py::handle values, std::size_t count, const char* operation,
                                  const char* name) {
  std::vector<double> reals;
  const py::object iterator = py::iter(values);
  // The size is tested before the next value is drawn, so an iterator loses no more than `count`
  // values and an endless one is no problem. A list that is too short gives a shorter vector, and
  // the caller has to cope with that.
  while (reals.size() < count) {
    const auto value = py::reinterpret_steal<py::object>(PyIter_Next(iterator.ptr()));
    // Null means either the end or an exception raised by the iterator; only a pending error tells
    // them apart. Without that test a failing iterator would pass for a short list.
    if (!value) {
      if (PyErr_Occurred() != nullptr) throw py::error_already_set();
      break;
    }
    reals.push_back(to_real(value, element(operation, name, reals.size())));
  }
  return reals;
}

// The amounts of a run, each a real number of the host.
struct RunAmounts {
  double base_unit = 0;
  double initial_balance = 0;
  double goal = 0;
  double max_loss = 0;
};

// The amounts of an operation that finds the base unit (base_unit stays 0),
// converted in the order of its arguments, each refusal naming its argument.
RunAmounts to_run_amounts(const char* operation, py::handle initial_balance, py::handle goal,
                          py::handle max_loss) {
  RunAmounts amounts;
  amounts.initial_balance = to_real(initial_balance, argument(operation, "initial_balance"));
  amounts.goal = to_real(goal, argument(operation, "goal"));
  amounts.max_loss = to_real(max_loss, argument(operation, "max_loss"));
  return amounts;
}

// The four amounts of a run, base_unit first, as above.
RunAmounts to_run_amounts(const char* operation, py::handle base_unit, py::handle initial_balance,
                          py::handle goal, py::handle max_loss) {
  // Converted ahead of the shared overload so that refusals keep the order of the arguments: when
  // both base_unit and goal are wrong, base_unit is the one named.
  const double base_unit_value = to_real(base_unit, argument(operation, "base_unit"));
  RunAmounts amounts = to_run_amounts(operation, initial_balance, goal, max_loss);
  amounts.base_unit = base_unit_value;
  return amounts;
}

// A file name as Python's open takes it (a str, bytes or os.PathLike), as
// the platform's path: on POSIX the bytes os.fsencode gives, so a name that
// is not UTF-8 (a str with surrogate escapes, from os.listdir) names the same
// file; on Windows the UTF-16 text os.fsdecode gives. A name holding a NUL
// is refused with ValueError, as Python refuses it.
std::filesystem::path to_path(py::handle value) {
  const py::module_ os = py::module_::import("os");
  const py::object name = os.attr("fspath")(value);
#ifdef _WIN32
  const py::object text = os.attr("fsdecode")(name);
  Py_ssize_t size = 0;
  wchar_t* wide = PyUnicode_AsWideCharString(text.ptr(), &size);
  if (wide == nullptr) throw py::error_already_set();
  std::wstring native(wide, static_cast<std::size_t>(size));
  PyMem_Free(wide);
  if (native.find(L'\0') != std::wstring::npos) throw py::value_error("embedded null character");
  return std::filesystem::path(native);
#else
  const std::string native = py::bytes(os.attr("fsencode")(name));
  if (native.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
  return std::filesystem::path(native);
#endif
}

// A path as Python shows a file name: the platform's bytes decoded as
// os.fsdecode decodes them.
py::object python_path(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::wstring& native = path.native();
  PyObject* text = PyUnicode_FromWideChar(native.data(), static_cast<Py_ssize_t>(native.size()));
#else
  const std::string& native = path.native();
  PyObject* text =
      PyUnicode_DecodeFSDefaultAndSize(native.data(), static_cast<Py_ssize_t>(native.size()));
#endif
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(text);
}

// `number` is 0, meaning "read the settings file", or the four settings.
// What they hold beyond RunSettings goes to `extra`: a prog that is a real
// but not a whole number, used as it is; a pause_time that is not a whole
// number (an int, or an object with __index__), which only a countdown
// would count, and which fails there with TypeError as it would in the
// host's own arithmetic.
std::optional<RunSettings> to_run_settings(py::handle number, HostSettings& extra) {
  if (number.equal(py::int_(0))) return std::nullopt;
  const Py_ssize_t size = PySequence_Check(number.ptr()) ? PySequence_Size(number.ptr()) : 0;
  if (size < 0) throw py::error_already_set();
  if (size != 4) {
    throw py::value_error(
        "Orvanta_Strategy: number must be 0 or the four settings (pause, pause_time, prog, "
        "option), not " +
        describe(number));
  }
  const auto values = py::reinterpret_borrow<py::sequence>(number);
  const char* operation = "Orvanta_Strategy";
  RunSettings settings;
  settings.pause = to_long_long(values[0], argument(operation, "number[0] (pause)"));
  // As in the settings file: without pauses their length is not looked at.
  if (settings.pause != 0) {
    const py::object pause_time = values[1];
    const std::string what = argument(operation, "number[1] (pause_time)");
    if (PyIndex_Check(pause_time.ptr()) == 1) {
      settings.pause_time = to_long_long(pause_time, what);
    } else {
      extra.pause_time_refusal =
          what + " must be a whole number to count a pause down, not " + describe(pause_time);
    }
  }
  const py::object prog = values[2];
  const std::string prog_name = argument(operation, "number[2] (prog)");
  if (PyIndex_Check(prog.ptr()) != 1) {
    const double real = to_real(prog, prog_name);
    if (std::isfinite(real) && real != std::trunc(real)) extra.real_prog = real;
  }
  if (!extra.real_prog) settings.prog = to_long_long(prog, prog_name);
  settings.option = to_text(values[3], argument(operation, "number[3] (option)"));
  return settings;
}

// The truth value of a host's argument; an exception of its own truth test
// goes back to the host as itself.
bool truth_of(py::handle value) {
  // The result has three values: 1, 0, and -1 for an exception in __bool__ or __len__. Read as a
  // plain bool, the -1 would count as true and leave the exception pending.
  const int truth = PyObject_IsTrue(value.ptr());
  if (truth < 0) throw py::error_already_set();
  return truth == 1;
}

void translate_errors(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::filesystem::filesystem_error& e) {
    const int code = e.code().value();
    PyObject* type =
        e.code() == std::errc::no_such_file_or_directory ? PyExc_FileNotFoundError : PyExc_OSError;
    try {
      py::object args = py::make_tuple(code, e.code().message(), python_path(e.path1()));
      PyErr_SetObject(type, args.ptr());
    } catch (py::error_already_set& failure) {
      failure.restore();
    }
  } catch (const TypeMismatch& e) {
    PyErr_SetString(PyExc_TypeError, e.what());
  }
}

// The host's modules, bound at import.
struct HostModules {
  py::module_ tavrin;
  py::module_ percentages;
  py::module_ live_graph;
};

// The host's identity of a table for one call: what the operation was
// given, None for the rest.
PythonTable::Identity identity(py::object casino, py::object table,
                               py::object currency = py::none(), py::object version = py::none(),
                               py::object to_addr = py::none()) {
  return {std::move(casino),  std::move(table),   std::move(currency),
          std::move(version), std::move(to_addr), HostAmounts{}};
}

// One shim per operation, named as the host calls it. The core's function
// of the same name is called as orvanta::name.
namespace shims {

// The file's bytes are read by the platform (a regular file only, never
// through a link, a size that is not huge), then decoded and parsed as
// json.load(open(file_path)) does, with the host's own json module. A
// failure of the file names the host's own file_path, as open names it.
py::object read_data_from_file(py::handle file_path) {
  const std::filesystem::path path = to_path(file_path);
  Env& env = platform().env();
  std::string bytes;
  try {
    if (env.file_size(path) == 0) return py::none();
    bytes = env.read_text(path);
  } catch (const std::filesystem::filesystem_error& e) {
    PyObject* type =
        e.code() == std::errc::no_such_file_or_directory ? PyExc_FileNotFoundError : PyExc_OSError;
    const py::object name = py::module_::import("os").attr("fspath")(file_path);
    const py::object args = py::make_tuple(e.code().value(), e.code().message(), name);
    PyErr_SetObject(type, args.ptr());
    throw py::error_already_set();
  }
  const py::module_ io = py::module_::import("io");
  const py::module_ json = py::module_::import("json");
  const py::object text =
      io.attr("TextIOWrapper")(io.attr("BytesIO")(py::bytes(bytes))).attr("read")();
  try {
    return json.attr("loads")(text);
  } catch (py::error_already_set& error) {
    if (!error.matches(json.attr("JSONDecodeError"))) throw;
    // The same error, its message naming the file.
    const py::object decode_error = error.value();
    const py::str shown = py::module_::import("os").attr("fsdecode")(file_path);
    const py::object named =
        json.attr("JSONDecodeError")(py::str("{}: {}").format(shown, decode_error.attr("msg")),
                                     decode_error.attr("doc"), decode_error.attr("pos"));
    PyErr_SetObject(named.get_type().ptr(), named.ptr());
    throw py::error_already_set();
  }
}

py::tuple process_pause_mins(py::handle data) { return pause_mins_members(data); }

// The first two positions of a stable ascending sort, sorted as Python's
// sorted sorts them: any values that Python orders (numbers of any size,
// NaN where it stands, texts, lists), TypeError where Python's sort raises.
py::tuple find_two_smallest_with_indices(py::handle numbers) {
  py::list values;
  for (py::handle value : py::iter(numbers)) {
    handle_pending_signals();  // an endless iterator of native code runs no handler
    values.append(value);
  }
  if (values.size() < 2) throw std::invalid_argument("List must contain at least two numbers");
  const py::module_ builtins = py::module_::import("builtins");
  const py::list sorted_indices = builtins.attr("sorted")(builtins.attr("range")(values.size()),
                                                          "key"_a = values.attr("__getitem__"));
  return py::make_tuple(sorted_indices[0], sorted_indices[1]);
}

py::tuple Least_Hit_Streets(py::handle results) {
  // Only the window that the count needs is converted, so a wrong value after it goes unnoticed
  // and a long history costs no more than a short one.
  const auto [index1, index2] = orvanta::Least_Hit_Streets(
      leading_reals(results, kLeastHitWindow, "Least_Hit_Streets", "results"));
  return py::make_tuple(index1, index2);
}

// A whole number of the host beyond 2**53 is not held exactly by a real:
// its street is refused with OverflowError rather than computed from a
// nearby number. A real gives its street however large, as a Python int.
py::int_ find_street(py::handle result) {
  const std::string what = argument("find_street", "result");
  const double real = to_real(result, what);
  if (PyLong_Check(result.ptr()) && !(std::fabs(real) <= 0x1p53)) {
    throw std::overflow_error(what + " is too large: " + describe(result) +
                              " is beyond the whole numbers a real holds exactly");
  }
  return py::reinterpret_steal<py::int_>(PyLong_FromDouble(street_of_real(real)));
}

// The streets as the host gave them: the answer holds the host's own
// objects (a real 2.0 comes back as 2.0), each the latest of its street.
py::list last_two_streets_hit(py::handle lst) {
  const char* operation = "last_two_streets_hit";
  std::vector<Street> streets;
  py::list objects;
  for (py::handle value : py::iter(lst)) {
    handle_pending_signals();
    streets.push_back(to_int(value, element(operation, "lst", streets.size())));
    objects.append(value);
  }
  py::list last_two;
  for (const Street street : orvanta::last_two_streets_hit(streets)) {
    const auto latest = std::find(streets.rbegin(), streets.rend(), street);
    last_two.append(objects[static_cast<std::size_t>(streets.rend() - latest - 1)]);
  }
  return last_two;
}

double find_bet_amount(py::handle Level, py::handle prog, py::handle base_unit, py::handle mode,
                       py::handle balance, py::handle initial_balance_1) {
  // Level and base_unit are converted here in any case. The other arguments go in as callables, so
  // a caller at Level 1 may pass None for them without a refusal.
  const char* operation = "find_bet_amount";
  // Each argument is converted only when the branch of the level and the
  // mode uses it.
  return orvanta::find_bet_amount(
      to_real(Level, argument(operation, "Level")),
      to_real(base_unit, argument(operation, "base_unit")),
      [&] { return to_real(prog, argument(operation, "prog")); },
      [&] { return to_text(mode, argument(operation, "mode")); },
      [&] {
        // The braces fix the order of evaluation from left to right, so a wrong balance is refused
        // before a wrong initial_balance_1. Arguments of a plain function call would have no such
        // order.
        return std::pair{to_real(balance, argument(operation, "balance")),
                         to_real(initial_balance_1, argument(operation, "initial_balance_1"))};
      });
}

// A whole number as Python's int - float takes it: the nearest double, or
// nothing when it is beyond the range of a double.
std::optional<double> nearest_double(py::handle whole) {
  const double nearest = PyLong_AsDouble(whole.ptr());
  if (nearest == -1.0 && PyErr_Occurred() != nullptr) {
    if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
    PyErr_Clear();
    return std::nullopt;
  }
  return nearest;
}

// The rule's loop in the host's arithmetic: the powers of a whole base are
// whole numbers, those of a real base are reals that fail when they
// overflow, and every power compares with n exactly, as Python compares an
// int with a float. No number is converted through its text.
py::tuple power_and_remainder(py::handle n, py::handle base) {
  const auto number = [](py::handle value) {
    return PythonNumber(py::reinterpret_borrow<py::object>(value));
  };
  const bool whole_n = PyLong_Check(n.ptr()) != 0;
  if (PyLong_Check(base.ptr()) != 0) {
    if (whole_n) {
      const auto answer = whole_power_and_remainder(number(n), number(base));
      return py::make_tuple(answer.exponent, answer.remainder.object());
    }
    const auto answer = power_and_remainder_with_whole_base(
        to_real(n, argument("power_and_remainder", "n")), number(base),
        [](double whole) {
          PyObject* const value = PyLong_FromDouble(whole);
          if (value == nullptr) throw py::error_already_set();
          return PythonNumber(py::reinterpret_steal<py::object>(value));
        },
        [](const PythonNumber& whole) {
          // At most n, a double, so within the range.
          return *nearest_double(whole.object());
        });
    return py::make_tuple(answer.exponent, answer.remainder);
  }
  const double real_base = to_real(base, argument("power_and_remainder", "base"));
  if (!whole_n) {
    const double real_n = to_real(n, argument("power_and_remainder", "n"));
    const auto answer =
        orvanta::power_and_remainder(real_n, real_n, real_base, PowerBeyondRange::kOverflows);
    return py::make_tuple(answer.exponent, answer.remainder);
  }
  const std::optional<double> nearest = nearest_double(n);
  if (!nearest) {
    // Beyond every double: each real power stays below it until one
    // overflows (and the rest of a base it never reaches overflows too).
    if (number(n) < PythonNumber(0) || real_base <= 1) {
      throw std::invalid_argument(kPowerAndRemainderRefusal);
    }
    throw std::overflow_error("power_and_remainder: the power overflows");
  }
  // The largest double at most n compares with every power as n does; the
  // rest is taken from n's nearest double, as Python subtracts a float from
  // an int.
  double at_most = *nearest;
  if (number(n) < PythonNumber(py::float_(at_most))) at_most = std::nextafter(at_most, -HUGE_VAL);
  const auto answer =
      orvanta::power_and_remainder(at_most, *nearest, real_base, PowerBeyondRange::kOverflows);
  return py::make_tuple(answer.exponent, answer.remainder);
}

py::tuple bet_on_streets(const HostModules& host, py::object casino, py::object table,
                         py::handle begin) {
  PythonTable services(host.tavrin, identity(std::move(casino), std::move(table)));
  GilReleasingClock clock(platform().clock());
  // A real that is not whole is no index to count from, as range refuses it.
  if (PyFloat_Check(begin.ptr())) {
    const double real = PyFloat_AS_DOUBLE(begin.ptr());
    if (!(std::isfinite(real) && real == std::trunc(real))) {
      throw py::type_error(argument("bet_on_streets", "begin") + " must be a whole number, not " +
                           describe(begin));
    }
  }
  const py::int_ first = to_whole_number(begin, argument("bet_on_streets", "begin"));
  const int index = checked_begin(PythonNumber(first), describe(first));
  const StreetChoice choice = orvanta::bet_on_streets(services, clock, index);
  return py::make_tuple(py::cast(choice.last_two_strts_hit), py::cast(choice.streets));
}

// n and m are not looked at.
void is_street_moved(py::handle casino, py::handle table, py::handle /*n*/, py::handle /*m*/) {
  // A casino or table that is not a str arrives as an empty text and raises no error.
  orvanta::is_street_moved(platform().pointer(), as_text(casino), as_text(table), 0, 0);
}

void move_street(py::handle casino, py::handle table, py::handle n, py::handle m) {
  // Off the drag tables nothing is done, and n and m are not looked at.
  if (!is_drag_table(as_text(casino), as_text(table))) return;
  // On the machine's clock the pauses of the drag release the GIL and handle signals between
  // slices, so the host's window stays alive and Ctrl-C can end the drag.
  GilReleasingClock clock(platform().clock());
  orvanta::move_street(platform().pointer(), clock, as_text(casino), as_text(table),
                       to_real(n, argument("move_street", "n")),
                       to_real(m, argument("move_street", "m")));
}

// A to_addr given as a text is one mailbox (ValueError naming it); it, and
// any other object, is the host's own and goes to its send_email untouched.
void check_to_addr(py::handle to_addr) {
  // This also lets None through, and it goes on to the host like other objects.
  if (!PyUnicode_Check(to_addr.ptr())) return;
  const std::string name = argument("Orvanta_Strategy", "to_addr");
  const std::string text = as_text(to_addr);
  if (text.empty() && PyUnicode_GetLength(to_addr.ptr()) != 0) {
    throw std::invalid_argument(name + ": " + describe(to_addr) +
                                " is not one e-mail address: it holds a lone surrogate");
  }
  check_mail_address(text, name);
}

void Orvanta_Strategy(const HostModules& host, py::object casino, py::object table,
                      py::object currency, py::handle base_unit, py::handle initial_balance,
                      py::handle goal, py::handle max_loss, py::handle number, py::object to_addr,
                      py::object version, py::handle liveStats) {
  const char* operation = "Orvanta_Strategy";
  const bool live_stats = truth_of(liveStats);
  const std::string casino_text = as_text(casino);
  const std::string table_text = as_text(table);
  const RunAmounts amounts = to_run_amounts(operation, base_unit, initial_balance, goal, max_loss);
  HostSettings extra;
  const std::optional<RunSettings> settings = to_run_settings(number, extra);
  // After the arguments' own refusals, before the run; the sender address
  // before the settings file is read and emptied, so that a bad one leaves
  // the host's settings where they were.
  check_to_addr(to_addr);
  support_address(platform().env());
  PythonTable::Identity id =
      identity(casino, table, std::move(currency), std::move(version), std::move(to_addr));
  id.amounts = {py::reinterpret_borrow<py::object>(base_unit),
                HostAmounts::whole_or_none(initial_balance), HostAmounts::whole_or_none(goal)};
  PythonLiveGraphFactory graphs(host.live_graph, id.amounts.initial_balance);
  PythonTable services(host.tavrin, std::move(id));
  GilReleasingClock clock(platform().clock());
  LiveServices live{services, graphs, platform().pointer(), clock, platform().env()};
  orvanta::Orvanta_Strategy(live, casino_text, table_text, amounts.base_unit,
                            amounts.initial_balance, amounts.goal, amounts.max_loss, settings,
                            live_stats, extra);
}

// The amounts of a simulated run, converted in the order its arithmetic
// first uses them: the initial balance, the loss limit and the goal are
// rounded first, then the base unit makes the first stake; a refusal names
// the first that is not a number. A NaN loss limit puts the loss floor
// where no balance reaches it, as its comparisons do: no spin is played, as
// with a loss limit of -inf, which stands for it.
RunAmounts simulated_run_amounts(const char* operation, py::handle base_unit,
                                 py::handle initial_balance, py::handle goal, py::handle max_loss) {
  RunAmounts amounts;
  amounts.initial_balance = to_real(initial_balance, argument(operation, "initial_balance"));
  amounts.max_loss = to_real(max_loss, argument(operation, "max_loss"));
  amounts.goal = to_real(goal, argument(operation, "goal"));
  amounts.base_unit = to_real(base_unit, argument(operation, "base_unit"));
  if (std::isnan(amounts.max_loss)) amounts.max_loss = -HUGE_VAL;
  return amounts;
}

py::str Orvanta_Simulator(const HostModules& host, py::handle base_unit, py::handle initial_balance,
                          py::handle goal, py::handle max_loss) {
  PythonSpins spins(host.percentages);
  const RunAmounts amounts =
      simulated_run_amounts("Orvanta_Simulator", base_unit, initial_balance, goal, max_loss);
  return python_text(orvanta::Orvanta_Simulator(spins, amounts.base_unit, amounts.initial_balance,
                                                amounts.goal, amounts.max_loss));
}

// The line first, then the runs, which convert their amounts as they use
// them: an argument that is not a number fails after the line.
double Orvanta_Percentage(const HostModules& host, py::handle base_unit, py::handle initial_balance,
                          py::handle goal, py::handle max_loss) {
  PythonSpins spins(host.percentages);
  PythonConsole console;
  console.print_line(kProbabilityNotice);
  const RunAmounts amounts =
      simulated_run_amounts("Orvanta_Percentage", base_unit, initial_balance, goal, max_loss);
  return success_percentage(spins, amounts.base_unit, amounts.initial_balance, amounts.goal,
                            amounts.max_loss);
}

// The line, the host's chips, then each chip compared with the goal, the
// initial balance and the loss limit in this order, the first comparison
// that fails deciding: an argument is converted when a comparison first
// reaches it, so one that no comparison reaches is never looked at, and one
// that is not a number fails where it is first compared. A NaN compares
// false: such a chip is not estimated. The candidates are then estimated
// in the host's order.
py::tuple Orvanta_Optimal_Base_Unit(const HostModules& host, py::object casino, py::object table,
                                    py::object currency, py::handle initial_balance,
                                    py::handle goal, py::handle max_loss) {
  const char* operation = "Orvanta_Optimal_Base_Unit";
  PythonTable services(host.tavrin,
                       identity(std::move(casino), std::move(table), std::move(currency)));
  PythonSpins spins(host.percentages);
  PythonConsole console;
  console.print_line(kOptimalBaseUnitNotice);
  const std::vector<double> base_units = services.get_base_units();
  std::optional<double> goal_value;
  std::optional<double> initial_balance_value;
  std::optional<double> max_loss_value;
  for (const double base_unit : base_units) {
    if (!goal_value) goal_value = to_real(goal, argument(operation, "goal"));
    if (!(base_unit <= *goal_value)) continue;
    if (!initial_balance_value) {
      initial_balance_value = to_real(initial_balance, argument(operation, "initial_balance"));
    }
    if (!(base_unit <= *initial_balance_value)) continue;
    if (!max_loss_value) max_loss_value = to_real(max_loss, argument(operation, "max_loss"));
  }
  // What no comparison reached is compared with nothing either.
  constexpr double kUnread = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> percentages =
      base_unit_percentages(spins, base_units, initial_balance_value.value_or(kUnread),
                            goal_value.value_or(kUnread), max_loss_value.value_or(kUnread));
  const OptimalBaseUnit best = pick_optimal_base_unit(base_units, percentages);
  // The host's own chip object, not a copy of its value.
  const py::object chip = services.last_base_units()[py::int_(best.index)];
  return py::make_tuple(chip, best.percentage);
}

}  // namespace shims

// The default of an argument as a signature shows it: none for a required
// one, "=" and its repr for one with a default.
void append_default(std::string&, const py::arg&) {}
// py::arg_v derives from py::arg, so overload resolution takes this one exactly for arguments that
// carry a default: `base` of power_and_remainder becomes "base=2".
void append_default(std::string& signature, const py::arg_v& argument) {
  signature += "=" + py::repr(argument.value).cast<std::string>();
}

// The docstring of an operation, opened by its signature in the host's
// argument names as CPython reads a builtin's signature ("name(a, b=2)",
// then a line "--"): inspect.signature and help() show it, and __doc__ is
// the text after it. pybind11's own first line names the C++ types of the
// arguments, which CPython cannot read.
template <class... Names>
std::string signed_doc(const char* name, const std::tuple<Names...>& names, const char* doc) {
  std::string text = std::string(name) + "(";
  std::apply(
      [&](const auto&... argument) {
        // Empty before the first argument and ", " from then on. The comma fold runs from left to
        // right, so the names come out in the order of the tuple.
        const char* separator = "";
        ((text += separator, text += argument.name, append_default(text, argument),
          separator = ", "),
         ...);
      },
      names);
  // CPython recognises the signature only when the text starts with the function's name and this
  // exact marker follows the closing parenthesis. For power_and_remainder the first line is
  // "power_and_remainder(n, base=2)".
  return text + ")\n--\n\n" + doc;
}

// The operation as a Python function of the module, of the host's argument
// names, that calls `implementation` (pybind11's function) with them: help()
// shows it as one of the module's functions, with its signature and `doc`,
// where pybind11's own would be "a method of builtins.PyCapsule instance".
template <class... Names>
py::object module_function(const py::module_& module, const char* name,
                           const std::tuple<Names...>& names, const char* doc,
                           py::object implementation) {
  std::string parameters;
  std::string arguments;
  std::apply(
      [&](const auto&... argument) {
        const char* separator = "";
        ((parameters += separator, parameters += argument.name,
          append_default(parameters, argument), arguments += separator, arguments += argument.name,
          separator = ", "),
         ...);
      },
      names);
  const std::string source = std::string("def make(implementation):\n    def ") + name + "(" +
                             parameters + "):\n        return implementation(" + arguments +
                             ")\n    return " + name + "\n";
  py::dict scope;
  scope["__name__"] = module.attr("__name__");
  py::exec(source, scope);
  py::object function = scope["make"](std::move(implementation));
  function.attr("__doc__") = doc;
  return function;
}

// Defines operations on a module and keeps their names in the order they
// are added.
class Operations {
 public:
  // The module is held by reference, so it must outlive this object; the host's modules are held
  // by value.
  Operations(py::module_& module, HostModules host) : module_(module), host_(std::move(host)) {}

  // The names of the operations defined so far.
  const py::list& names() const { return names_; }

  // An operation of its arguments alone.
  template <class Result, class... Parameters, class... Names>
  void add(const char* name, Result (*shim)(Parameters...), std::tuple<Names...> names,
           const char* doc) {
    // Chosen for shims whose first parameter is not HostModules; for the others the overload below
    // is the more specialised match.
    define(name, shim, names, doc);
  }

  // An operation that calls the host's modules as well.
  template <class Result, class... Parameters, class... Names>
  void add(const char* name, Result (*shim)(const HostModules&, Parameters...),
           std::tuple<Names...> names, const char* doc) {
    // The closure takes its own copy of the host's modules, which keeps them referenced as long as
    // the function exists. pybind11 sees only the remaining parameters, so the host's modules
    // never appear as an argument to a Python caller.
    define(
        name,
        [shim, host = host_](Parameters... arguments) {
          return shim(host, std::move(arguments)...);
        },
        names, doc);
  }

 private:
  template <class Function, class... Names>
  void define(const char* name, Function function, std::tuple<Names...> names, const char* doc) {
    const std::string signed_text = signed_doc(name, names, doc);
    std::apply(
        [&](auto... argument) { module_.def(name, function, argument..., signed_text.c_str()); },
        names);
    module_.attr(name) = module_function(module_, name, names, doc, module_.attr(name));
    names_.append(name);
  }

  py::module_& module_;
  HostModules host_;
  py::list names_;
};

// The operations in the order the host knows them, with the argument names
// it passes by keyword.
void define_operations(py::module_& module, HostModules host) {
  // Every docstring opens with its own signature (signed_doc).
  py::options options;
  options.disable_function_signatures();
  Operations operations(module, std::move(host));
  operations.add("read_data_from_file", shims::read_data_from_file, std::tuple{"file_path"_a},
                 "The settings the host wrote to a file, as its JSON value.\n\n"
                 "file_path: the file, a str, bytes or os.PathLike, as open takes it.\n"
                 "Returns the parsed value, as json.load of the file opened as text gives it,\n"
                 "or None for an empty file.\n"
                 "Raises FileNotFoundError for a missing file, json.JSONDecodeError (naming\n"
                 "the file, with its position) for content that is not one JSON document.");
  operations.add("process_pause_mins", shims::process_pause_mins, std::tuple{"data"_a},
                 "The four settings members of a parsed settings file, unconverted.\n\n"
                 "data: the dict that read_data_from_file returned, or another mapping.\n"
                 "Returns (pause, mins, prog, option_menu_mode): the very objects of those\n"
                 "members, None where one is absent.\n"
                 "Raises TypeError when data is not a mapping.");
  operations.add("find_two_smallest_with_indices", shims::find_two_smallest_with_indices,
                 std::tuple{"numbers"_a},
                 "Positions of the smallest and the next smallest value.\n\n"
                 "numbers: an iterable of at least two values, ordered by Python's stable\n"
                 "sort.\n"
                 "Returns (index1, index2), ties going to the lower position.\n"
                 "Raises ValueError \"List must contain at least two numbers\"; TypeError\n"
                 "where Python's sort cannot compare two of the values.");
  operations.add("Least_Hit_Streets", shims::Least_Hit_Streets, std::tuple{"results"_a},
                 "The two streets hit least often among the first thirteen results.\n\n"
                 "results: an iterable of spin results (0 to 36); only the first thirteen are\n"
                 "looked at, and a 0 counts for no street.\n"
                 "Returns (index1, index2): the least hit street and the next, ties going to\n"
                 "the lower street.\n"
                 "Raises IndexError for fewer than thirteen results.");
  operations.add("find_street", shims::find_street, std::tuple{"result"_a},
                 "The street of a spin result.\n\n"
                 "result: a spin result, 0 to 36 (a real with a whole value counts as that\n"
                 "number).\n"
                 "Returns the street 0 to 11 (street k holds 3k + 1 to 3k + 3), or -1 for 0;\n"
                 "other numbers follow the same arithmetic, as an int of any size.\n"
                 "Raises TypeError for what is not a number, ValueError for NaN,\n"
                 "OverflowError for an infinity or an integer beyond 2**53.");
  operations.add("last_two_streets_hit", shims::last_two_streets_hit, std::tuple{"lst"_a},
                 "The latest street of a street history and the latest different one before\n"
                 "it.\n\n"
                 "lst: an iterable of streets in the order they were hit, -1 entries\n"
                 "included; it is not changed.\n"
                 "Returns a new list of zero, one or two of its entries (the host's own\n"
                 "objects), the latest first, never -1.\n"
                 "Raises TypeError or ValueError for an entry that is not a whole number,\n"
                 "OverflowError for one beyond the range of a C int.");
  operations.add(
      "find_bet_amount", shims::find_bet_amount,
      std::tuple{"Level"_a, "prog"_a, "base_unit"_a, "mode"_a, "balance"_a, "initial_balance_1"_a},
      "The total stake of one spin, spread evenly over ten streets.\n\n"
      "Level: the series' progression level, 1 for its first spin; prog: the\n"
      "progression factor; base_unit: the chip value; mode: \"Agressive\" or\n"
      "\"Conservative\"; balance and initial_balance_1: the balance and the series'\n"
      "high-water mark. At Level 1 only base_unit is looked at; above it\n"
      "\"Agressive\" looks at prog too, \"Conservative\" at prog and the balances.\n"
      "Returns the stake, rounded to two decimals.\n"
      "Raises ValueError for any other mode above Level 1, OverflowError for a\n"
      "Level beyond what a float can double to.");
  operations.add("power_and_remainder", shims::power_and_remainder, std::tuple{"n"_a, "base"_a = 2},
                 "The largest power of base that does not exceed n, and the rest.\n\n"
                 "n: a number, at least 0; base: a number above 1.\n"
                 "Returns (exponent, remainder), remainder = n - base ** exponent, as the\n"
                 "loop raising base to 1, 2, 3, ... gives it: the powers of an int base\n"
                 "are ints, those of a float base floats, and each compares with n as\n"
                 "Python compares them.\n"
                 "Raises ValueError \"Number must be non-negative and base must be greater\n"
                 "than 1.\", and OverflowError where a float power overflows before it\n"
                 "passes n.");
  operations.add("bet_on_streets", shims::bet_on_streets,
                 std::tuple{"casino"_a, "table"_a, "begin"_a},
                 "Watches the table's results until two different streets are hit, and\n"
                 "chooses the ten others.\n\n"
                 "casino, table: the host's identifiers, handed to Tavrin.result_check as they\n"
                 "are; begin: the first observation index, at most 13 (a live run starts at 1).\n"
                 "Every observation waits half a second first.\n"
                 "Returns (the streets left out, latest first; the ten to bet on, ascending).\n"
                 "Raises TypeError for a begin that is not a whole number, ValueError for one\n"
                 "above 13; the host's errors pass through.");
  operations.add("is_street_moved", shims::is_street_moved,
                 std::tuple{"casino"_a, "table"_a, "n"_a, "m"_a},
                 "The companion of move_street: looks up the screen size and changes\n"
                 "nothing.\n\n"
                 "casino, table, n, m: as for move_street.\n"
                 "Returns None.\n"
                 "Raises the pointer's error where there is no screen; n and m are not\n"
                 "looked at.");
  operations.add("move_street", shims::move_street, std::tuple{"casino"_a, "table"_a, "n"_a, "m"_a},
                 "Drags the pointer along the row of street bets from street position n to\n"
                 "position m.\n\n"
                 "casino, table: the drag is made on the tables \"BCGame Roulette\",\n"
                 "\"Immersive Roulette\" and \"Instant Roulette\" of the casinos \"BCGame\",\n"
                 "\"Shuffle\" and \"Stake_com\", and nothing is done elsewhere; n, m:\n"
                 "positions counted from 1, left to right.\n"
                 "Returns None.\n"
                 "Raises TypeError when n or m is not a number on a drag table, and the\n"
                 "pointer's error where there is no screen.");
  operations.add(
      "Orvanta_Strategy", shims::Orvanta_Strategy,
      std::tuple{"casino"_a, "table"_a, "currency"_a, "base_unit"_a, "initial_balance"_a, "goal"_a,
                 "max_loss"_a, "number"_a, "to_addr"_a, "version"_a, "liveStats"_a},
      "Plays one live run on the host's table, until the goal is reached, the next\n"
      "stake would pass the loss limit or the stake per street the table's limit.\n\n"
      "casino, table, currency, version: the host's identifiers, handed back as they\n"
      "are; base_unit, initial_balance, goal, max_loss: amounts in the table's\n"
      "currency (a max_loss above initial_balance is taken as it); number: 0 to read\n"
      "the settings file, or (pause, pause_time, prog, option), a real prog used as\n"
      "it is, a pause_time looked at only by a countdown (TypeError there when it is\n"
      "not an int); to_addr: one mailbox as a str, in UTF-8 too (else ValueError\n"
      "before the run), handed to send_email unchanged; liveStats: whether to show\n"
      "the live statistics window. A can_I_bet or bet_time_closed answered false is\n"
      "asked again after 0.5 s (RuntimeError after 30 minutes of such waits).\n"
      "Returns None once the records are handed to the host and the report is sent.\n"
      "Raises ValueError before any host call for a base_unit that is not whole\n"
      "cents, and before the first click when the chips for the first stake make\n"
      "another amount; the error that ends the run (the host's own pass through).");
  operations.add("Orvanta_Simulator", shims::Orvanta_Simulator,
                 std::tuple{"base_unit"_a, "initial_balance"_a, "goal"_a, "max_loss"_a},
                 "One simulated run of the money rule on spins of Percentages.spin_wheel.\n\n"
                 "base_unit, initial_balance, goal, max_loss: the run's amounts; it ends when\n"
                 "the balance reaches initial_balance + goal or the next stake would take it\n"
                 "below initial_balance - max_loss.\n"
                 "Returns \"yes\" when the run reached its goal, else \"no\".\n"
                 "A NaN max_loss compares false: no spin is played.\n"
                 "Raises TypeError for an amount that is not a number, in the order the run\n"
                 "uses them (initial_balance, max_loss, goal, base_unit); ValueError for\n"
                 "amounts no run can be played with (a NaN initial_balance or goal, a base\n"
                 "unit that is not finite and above zero); the errors of spin_wheel pass\n"
                 "through.");
  operations.add("Orvanta_Percentage", shims::Orvanta_Percentage,
                 std::tuple{"base_unit"_a, "initial_balance"_a, "goal"_a, "max_loss"_a},
                 "The share of 10000 simulated runs that reach their goal.\n\n"
                 "base_unit, initial_balance, goal, max_loss: as for Orvanta_Simulator.\n"
                 "Prints \"Please wait while calculating the probability ...\" first.\n"
                 "Returns the percentage, 0.0 to 100.0.\n"
                 "Raises what a run raises, after that line.");
  operations.add(
      "Orvanta_Optimal_Base_Unit", shims::Orvanta_Optimal_Base_Unit,
      std::tuple{"casino"_a, "table"_a, "currency"_a, "initial_balance"_a, "goal"_a, "max_loss"_a},
      "The chip of the table with the best success percentage.\n\n"
      "casino, table, currency: the host's identifiers, handed to\n"
      "Tavrin.get_base_units as they are; initial_balance, goal, max_loss: as for\n"
      "Orvanta_Percentage.\n"
      "Prints \"Please wait while calculating the optimal base unit ...\" first, then\n"
      "asks for the chips; each chip is compared with goal, initial_balance and\n"
      "max_loss in this order, and an argument is looked at only when a comparison\n"
      "reaches it (TypeError there for one that is not a number).\n"
      "Returns (the host's own chip object, its percentage).\n"
      "Raises ValueError when the table offers no chip; the host's errors and a\n"
      "run's pass through.");
  module.attr("__all__") = operations.names();
  module.attr("__version__") = kVersion;
}

// Has static storage because CPython keeps a pointer to the definition for as long as the module
// exists. It is empty here and filled in by create_extension_module.
PyModuleDef module_definition;

}  // namespace

py::module_ create_module() {
  // The host's services, bound by name in this order before anything is
  // offered.
  py::module_ services[3];
  const char* names[3] = {"Tavrin", "Percentages", "Live_Graph"};
  // All three imports must succeed before the module object is made, so a failure leaves no
  // half-filled Orvanta behind.
  for (int i = 0; i < 3; ++i) {
    try {
      services[i] = py::module_::import(names[i]);
    } catch (py::error_already_set& error) {
      // A missing module matches through ModuleNotFoundError, a subclass of ImportError. Other
      // exceptions, such as a SyntaxError in the host's file, go on as they are.
      if (!error.matches(PyExc_ImportError)) throw;
      // raise_from only sets the new Python error, with the original as its __cause__. The throw
      // after it is what carries that error out of this function as a C++ exception.
      py::raise_from(error, PyExc_ImportError,
                     ("Orvanta needs the host's module '" + std::string(names[i]) +
                      "', which cannot be imported")
                         .c_str());
      throw py::error_already_set();
    }
  }
  py::module_ m = py::module_::create_extension_module(
      "Orvanta", "The Orvanta roulette strategy: its rules, estimates and live run.",
      &module_definition);
  // A local translator sees only exceptions from this extension's functions, so other pybind11
  // modules in the same process keep their own handling.
  py::register_local_exception_translator(translate_errors);
  // The order must match the fields of HostModules: tavrin, percentages, live_graph. All three
  // have the same type, so the compiler would accept a swap, and calls would then reach the wrong
  // module.
  define_operations(m, {services[0], services[1], services[2]});
  return m;
}

}  // namespace orvanta::python
