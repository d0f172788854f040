// The module `Orvanta`: a translator between the host's Python values and
// the library's core. Each operation converts its arguments, calls the core
// and converts its result; the logic is the core's.

#include "python/orvanta_module.h"

#include <pybind11/eval.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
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

std::string element(const char* operation, const char* name, std::size_t position) {
  return argument(operation, name) + "[" + std::to_string(position) + "]";
}

// The numbers of a list as Python compares them: integers and reals as they
// are, other numbers as their real value.
std::vector<PythonNumber> to_numbers(py::handle values, const char* operation, const char* name) {
  std::vector<PythonNumber> numbers;
  for (py::handle value : py::iter(values)) {
    handle_pending_signals();  // an endless iterator of native code runs no handler
    if (PyLong_Check(value.ptr()) || PyFloat_Check(value.ptr())) {
      numbers.emplace_back(py::reinterpret_borrow<py::object>(value));
    } else {
      numbers.emplace_back(py::float_(to_real(value, element(operation, name, numbers.size()))));
    }
  }
  return numbers;
}

// The first `count` values of a list as reals; what follows is not looked at.
std::vector<double> leading_reals(py::handle values, std::size_t count, const char* operation,
                                  const char* name) {
  std::vector<double> reals;
  const py::object iterator = py::iter(values);
  while (reals.size() < count) {
    const auto value = py::reinterpret_steal<py::object>(PyIter_Next(iterator.ptr()));
    if (!value) {
      if (PyErr_Occurred() != nullptr) throw py::error_already_set();
      break;
    }
    reals.push_back(to_real(value, element(operation, name, reals.size())));
  }
  return reals;
}

std::vector<Street> to_streets(py::handle values, const char* operation, const char* name) {
  std::vector<Street> streets;
  for (py::handle value : py::iter(values)) {
    handle_pending_signals();
    streets.push_back(to_int(value, element(operation, name, streets.size())));
  }
  return streets;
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
  const double base_unit_value = to_real(base_unit, argument(operation, "base_unit"));
  RunAmounts amounts = to_run_amounts(operation, initial_balance, goal, max_loss);
  amounts.base_unit = base_unit_value;
  return amounts;
}

std::filesystem::path to_path(py::handle value) {
  return std::filesystem::path(py::module_::import("os").attr("fspath")(value).cast<std::string>());
}

// `number` is 0, meaning "read the settings file", or the four settings.
std::optional<RunSettings> to_run_settings(py::handle number) {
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
    settings.pause_time = to_long_long(values[1], argument(operation, "number[1] (pause_time)"));
  }
  settings.prog = to_long_long(values[2], argument(operation, "number[2] (prog)"));
  settings.option = to_text(values[3], argument(operation, "number[3] (option)"));
  return settings;
}

// The truth value of a host's argument; an exception of its own truth test
// goes back to the host as itself.
bool truth_of(py::handle value) {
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
    py::object args = py::make_tuple(code, e.code().message(), e.path1().string());
    PyErr_SetObject(type, args.ptr());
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
  return {std::move(casino), std::move(table), std::move(currency), std::move(version),
          std::move(to_addr)};
}

// One shim per operation, named as the host calls it. The core's function
// of the same name is called as orvanta::name.
namespace shims {

py::object read_data_from_file(py::handle file_path) {
  return to_python(orvanta::read_data_from_file(platform().env(), to_path(file_path)));
}

py::tuple process_pause_mins(py::handle data) { return pause_mins_members(data); }

py::tuple find_two_smallest_with_indices(py::handle numbers) {
  const std::vector<PythonNumber> values =
      to_numbers(numbers, "find_two_smallest_with_indices", "numbers");
  const auto [index1, index2] =
      orvanta::find_two_smallest_with_indices(std::span<const PythonNumber>(values));
  return py::make_tuple(index1, index2);
}

py::tuple Least_Hit_Streets(py::handle results) {
  const auto [index1, index2] = orvanta::Least_Hit_Streets(
      leading_reals(results, kLeastHitWindow, "Least_Hit_Streets", "results"));
  return py::make_tuple(index1, index2);
}

Street find_street(py::handle result) {
  return orvanta::find_street(to_real(result, argument("find_street", "result")));
}

std::vector<Street> last_two_streets_hit(py::handle lst) {
  return orvanta::last_two_streets_hit(to_streets(lst, "last_two_streets_hit", "lst"));
}

double find_bet_amount(py::handle Level, py::handle prog, py::handle base_unit, py::handle mode,
                       py::handle balance, py::handle initial_balance_1) {
  const char* operation = "find_bet_amount";
  // Each argument is converted only when the branch of the level and the
  // mode uses it.
  return orvanta::find_bet_amount(
      to_real(Level, argument(operation, "Level")),
      to_real(base_unit, argument(operation, "base_unit")),
      [&] { return to_real(prog, argument(operation, "prog")); },
      [&] { return to_text(mode, argument(operation, "mode")); },
      [&] {
        return std::pair{to_real(balance, argument(operation, "balance")),
                         to_real(initial_balance_1, argument(operation, "initial_balance_1"))};
      });
}

py::tuple power_and_remainder(py::handle n, py::handle base) {
  if (PyLong_Check(n.ptr()) && PyLong_Check(base.ptr())) {
    const auto answer =
        whole_power_and_remainder(PythonNumber(py::reinterpret_borrow<py::object>(n)),
                                  PythonNumber(py::reinterpret_borrow<py::object>(base)));
    return py::make_tuple(answer.exponent, answer.remainder.object());
  }
  const double nearest = to_real(n, argument("power_and_remainder", "n"));
  const double real_base = to_real(base, argument("power_and_remainder", "base"));
  // A whole number compares with the powers exactly, as Python compares an
  // int with a float; the rest is taken from its nearest float, as Python
  // subtracts a float from an int.
  double at_most = nearest;
  if (PyLong_Check(n.ptr()) &&
      PythonNumber(py::reinterpret_borrow<py::object>(n)) < PythonNumber(py::float_(nearest))) {
    at_most = std::nextafter(nearest, -HUGE_VAL);
  }
  const auto answer = orvanta::power_and_remainder(at_most, nearest, real_base);
  return py::make_tuple(answer.exponent, answer.remainder);
}

py::tuple bet_on_streets(const HostModules& host, py::object casino, py::object table,
                         py::handle begin) {
  PythonTable services(host.tavrin, identity(std::move(casino), std::move(table)));
  GilReleasingClock clock(platform().clock());
  const py::int_ first = to_whole_number(begin, argument("bet_on_streets", "begin"));
  const int index = checked_begin(PythonNumber(first), describe(first));
  const StreetChoice choice = orvanta::bet_on_streets(services, clock, index);
  return py::make_tuple(py::cast(choice.last_two_strts_hit), py::cast(choice.streets));
}

// n and m are not looked at.
void is_street_moved(py::handle casino, py::handle table, py::handle /*n*/, py::handle /*m*/) {
  orvanta::is_street_moved(platform().pointer(), as_text(casino), as_text(table), 0, 0);
}

void move_street(py::handle casino, py::handle table, py::handle n, py::handle m) {
  // Off the drag tables nothing is done, and n and m are not looked at.
  if (!is_drag_table(as_text(casino), as_text(table))) return;
  GilReleasingClock clock(platform().clock());
  orvanta::move_street(platform().pointer(), clock, as_text(casino), as_text(table),
                       to_real(n, argument("move_street", "n")),
                       to_real(m, argument("move_street", "m")));
}

// A to_addr given as a text is one address (ValueError naming it); any other
// object is the host's own and goes to its send_email untouched.
void check_to_addr(py::handle to_addr) {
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
  const std::optional<RunSettings> settings = to_run_settings(number);
  // After the arguments' own refusals, before the run.
  check_to_addr(to_addr);
  PythonTable services(host.tavrin, identity(casino, table, std::move(currency), std::move(version),
                                             std::move(to_addr)));
  PythonLiveGraphFactory graphs(host.live_graph);
  GilReleasingClock clock(platform().clock());
  LiveServices live{services, graphs, platform().pointer(), clock, platform().env()};
  orvanta::Orvanta_Strategy(live, casino_text, table_text, amounts.base_unit,
                            amounts.initial_balance, amounts.goal, amounts.max_loss, settings,
                            live_stats);
}

py::str Orvanta_Simulator(const HostModules& host, py::handle base_unit, py::handle initial_balance,
                          py::handle goal, py::handle max_loss) {
  const char* operation = "Orvanta_Simulator";
  PythonSpins spins(host.percentages);
  const RunAmounts amounts = to_run_amounts(operation, base_unit, initial_balance, goal, max_loss);
  return python_text(orvanta::Orvanta_Simulator(spins, amounts.base_unit, amounts.initial_balance,
                                                amounts.goal, amounts.max_loss));
}

double Orvanta_Percentage(const HostModules& host, py::handle base_unit, py::handle initial_balance,
                          py::handle goal, py::handle max_loss) {
  const char* operation = "Orvanta_Percentage";
  PythonSpins spins(host.percentages);
  PythonConsole console;
  const RunAmounts amounts = to_run_amounts(operation, base_unit, initial_balance, goal, max_loss);
  return orvanta::Orvanta_Percentage(spins, console, amounts.base_unit, amounts.initial_balance,
                                     amounts.goal, amounts.max_loss);
}

py::tuple Orvanta_Optimal_Base_Unit(const HostModules& host, py::object casino, py::object table,
                                    py::object currency, py::handle initial_balance,
                                    py::handle goal, py::handle max_loss) {
  const char* operation = "Orvanta_Optimal_Base_Unit";
  PythonTable services(host.tavrin,
                       identity(std::move(casino), std::move(table), std::move(currency)));
  PythonSpins spins(host.percentages);
  PythonConsole console;
  const RunAmounts amounts = to_run_amounts(operation, initial_balance, goal, max_loss);
  const OptimalBaseUnit best = orvanta::Orvanta_Optimal_Base_Unit(
      services, spins, console, amounts.initial_balance, amounts.goal, amounts.max_loss);
  // The host's own chip object, not a copy of its value.
  const py::object chip = services.last_base_units()[py::int_(best.index)];
  return py::make_tuple(chip, best.percentage);
}

}  // namespace shims

// The default of an argument as a signature shows it: none for a required
// one, "=" and its repr for one with a default.
void append_default(std::string&, const py::arg&) {}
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
        const char* separator = "";
        ((text += separator, text += argument.name, append_default(text, argument),
          separator = ", "),
         ...);
      },
      names);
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
  Operations(py::module_& module, HostModules host) : module_(module), host_(std::move(host)) {}

  // The names of the operations defined so far.
  const py::list& names() const { return names_; }

  // An operation of its arguments alone.
  template <class Result, class... Parameters, class... Names>
  void add(const char* name, Result (*shim)(Parameters...), std::tuple<Names...> names,
           const char* doc) {
    define(name, shim, names, doc);
  }

  // An operation that calls the host's modules as well.
  template <class Result, class... Parameters, class... Names>
  void add(const char* name, Result (*shim)(const HostModules&, Parameters...),
           std::tuple<Names...> names, const char* doc) {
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
                 "file_path: the file, a str or os.PathLike.\n"
                 "Returns the parsed value (dict, list, str, int, float, bool or None), or None\n"
                 "for an empty file.\n"
                 "Raises FileNotFoundError for a missing file, ValueError for content that is\n"
                 "not one JSON document.");
  operations.add("process_pause_mins", shims::process_pause_mins, std::tuple{"data"_a},
                 "The four settings members of a parsed settings file, unconverted.\n\n"
                 "data: the dict that read_data_from_file returned.\n"
                 "Returns (pause, mins, prog, option_menu_mode): the very objects of those\n"
                 "members, None where one is absent.\n"
                 "Raises TypeError when data is not a dict.");
  operations.add("find_two_smallest_with_indices", shims::find_two_smallest_with_indices,
                 std::tuple{"numbers"_a},
                 "Positions of the smallest and the next smallest number.\n\n"
                 "numbers: an iterable of at least two numbers, compared as Python compares\n"
                 "them.\n"
                 "Returns (index1, index2), ties going to the lower position.\n"
                 "Raises ValueError \"List must contain at least two numbers\", or naming the\n"
                 "position of a NaN; TypeError for what is not a number.");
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
                 "Returns the street 0 to 11 (street k holds 3k + 1 to 3k + 3), or -1 for 0.\n"
                 "Raises TypeError for what is not a number, ValueError for NaN or an\n"
                 "infinity, OverflowError for an integer beyond the range of a float.");
  operations.add("last_two_streets_hit", shims::last_two_streets_hit, std::tuple{"lst"_a},
                 "The latest street of a street history and the latest different one before\n"
                 "it.\n\n"
                 "lst: an iterable of streets in the order they were hit, -1 entries\n"
                 "included; it is not changed.\n"
                 "Returns a new list of zero, one or two streets, the latest first, never -1.\n"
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
                 "Returns (exponent, remainder) with base ** exponent + remainder == n;\n"
                 "computed exactly when both are int, in floats otherwise.\n"
                 "Raises ValueError \"Number must be non-negative and base must be greater\n"
                 "than 1.\"");
  operations.add("bet_on_streets", shims::bet_on_streets,
                 std::tuple{"casino"_a, "table"_a, "begin"_a},
                 "Watches the table's results until two different streets are hit, and\n"
                 "chooses the ten others.\n\n"
                 "casino, table: the host's identifiers, handed to Tavrin.result_check as they\n"
                 "are; begin: the first observation index, at most 13 (a live run starts at 1).\n"
                 "Every observation waits half a second first.\n"
                 "Returns (the streets left out, latest first; the ten to bet on, ascending).\n"
                 "Raises ValueError for a begin above 13; the host's errors pass through.");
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
      "currency; number: 0 to read the settings file, or (pause, pause_time, prog,\n"
      "option); to_addr: where the report e-mail goes, one bare address as a str\n"
      "(else ValueError before the run); liveStats: whether to show the live\n"
      "statistics window.\n"
      "Returns None once the records are handed to the host and the report is sent.\n"
      "Raises the error that ends the run (the host's own pass through); a run that\n"
      "fails hands over no records.");
  operations.add("Orvanta_Simulator", shims::Orvanta_Simulator,
                 std::tuple{"base_unit"_a, "initial_balance"_a, "goal"_a, "max_loss"_a},
                 "One simulated run of the money rule on spins of Percentages.spin_wheel.\n\n"
                 "base_unit, initial_balance, goal, max_loss: the run's amounts; it ends when\n"
                 "the balance reaches initial_balance + goal or the next stake would take it\n"
                 "below initial_balance - max_loss.\n"
                 "Returns \"yes\" when the run reached its goal, else \"no\".\n"
                 "Raises ValueError for amounts no run can be played with (a NaN, a base\n"
                 "unit that is not finite and above zero); the errors of spin_wheel pass\n"
                 "through.");
  operations.add("Orvanta_Percentage", shims::Orvanta_Percentage,
                 std::tuple{"base_unit"_a, "initial_balance"_a, "goal"_a, "max_loss"_a},
                 "The share of 10000 simulated runs that reach their goal.\n\n"
                 "base_unit, initial_balance, goal, max_loss: as for Orvanta_Simulator.\n"
                 "Prints \"Please wait while calculating the probability ...\" first.\n"
                 "Returns the percentage, 0.0 to 100.0.\n"
                 "Raises what a run raises, at once.");
  operations.add(
      "Orvanta_Optimal_Base_Unit", shims::Orvanta_Optimal_Base_Unit,
      std::tuple{"casino"_a, "table"_a, "currency"_a, "initial_balance"_a, "goal"_a, "max_loss"_a},
      "The chip of the table with the best success percentage.\n\n"
      "casino, table, currency: the host's identifiers, handed to\n"
      "Tavrin.get_base_units as they are; initial_balance, goal, max_loss: as for\n"
      "Orvanta_Percentage.\n"
      "Prints \"Please wait while calculating the optimal base unit ...\" first.\n"
      "Returns (the host's own chip object, its percentage).\n"
      "Raises ValueError when the table offers no chip; the host's errors and a\n"
      "run's pass through.");
  module.attr("__all__") = operations.names();
  module.attr("__version__") = kVersion;
}

PyModuleDef module_definition;

}  // namespace

py::module_ create_module() {
  // The host's services, bound by name in this order before anything is
  // offered.
  py::module_ services[3];
  const char* names[3] = {"Tavrin", "Percentages", "Live_Graph"};
  for (int i = 0; i < 3; ++i) {
    try {
      services[i] = py::module_::import(names[i]);
    } catch (py::error_already_set& error) {
      if (!error.matches(PyExc_ImportError)) throw;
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
  py::register_local_exception_translator(translate_errors);
  define_operations(m, {services[0], services[1], services[2]});
  return m;
}

}  // namespace orvanta::python
