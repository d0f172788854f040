// The module `Orvanta`: a translator between the host's Python values and
// the library's core. Each operation converts its arguments, calls the core
// and converts its result; the logic is the core's.

#include "python/orvanta_module.h"

#include <pybind11/stl.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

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
#include "strategy/rules/settings_file.h"
#include "strategy/rules/streets.h"

namespace orvanta::python {
namespace {

using namespace pybind11::literals;

// The operations in the order the host knows them.
constexpr const char* kOperations[] = {
    "read_data_from_file", "process_pause_mins",  "find_two_smallest_with_indices",
    "Least_Hit_Streets",   "find_street",         "last_two_streets_hit",
    "find_bet_amount",     "power_and_remainder", "bet_on_streets",
    "is_street_moved",     "move_street",         "Orvanta_Strategy",
    "Orvanta_Simulator",   "Orvanta_Percentage",  "Orvanta_Optimal_Base_Unit",
};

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
    streets.push_back(to_int(value, element(operation, name, streets.size())));
  }
  return streets;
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
  settings.pause_time = to_long_long(values[1], argument(operation, "number[1] (pause_time)"));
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

py::tuple power_and_remainder_of(py::handle n, py::handle base) {
  if (PyLong_Check(n.ptr()) && PyLong_Check(base.ptr())) {
    const auto answer =
        whole_power_and_remainder(PythonNumber(py::reinterpret_borrow<py::object>(n)),
                                  PythonNumber(py::reinterpret_borrow<py::object>(base)));
    return py::make_tuple(answer.exponent, answer.remainder.object());
  }
  const auto answer = power_and_remainder(to_real(n, argument("power_and_remainder", "n")),
                                          to_real(base, argument("power_and_remainder", "base")));
  return py::make_tuple(answer.exponent, answer.remainder);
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

void define_operations(py::module_& m, const py::module_& tavrin, const py::module_& percentages,
                       const py::module_& live_graph) {
  m.def(
      "read_data_from_file",
      [](py::handle file_path) {
        return to_python(read_data_from_file(platform().env(), to_path(file_path)));
      },
      "file_path"_a, "The parsed JSON value of a file, or None for an empty file.");

  m.def(
      "process_pause_mins", [](py::handle data) { return pause_mins_members(data); }, "data"_a,
      "The members pause, mins, prog and option_menu_mode as parsed.");

  m.def(
      "find_two_smallest_with_indices",
      [](py::handle numbers) {
        const std::vector<PythonNumber> values =
            to_numbers(numbers, "find_two_smallest_with_indices", "numbers");
        const auto [index1, index2] =
            find_two_smallest_with_indices(std::span<const PythonNumber>(values));
        return py::make_tuple(index1, index2);
      },
      "numbers"_a, "Positions of the smallest and the next smallest number.");

  m.def(
      "Least_Hit_Streets",
      [](py::handle results) {
        const auto [index1, index2] = Least_Hit_Streets(
            leading_reals(results, kLeastHitWindow, "Least_Hit_Streets", "results"));
        return py::make_tuple(index1, index2);
      },
      "results"_a, "The two least hit streets of the first thirteen results.");

  m.def(
      "find_street",
      [](py::handle result) {
        return find_street(to_real(result, argument("find_street", "result")));
      },
      "result"_a, "The street of a spin result; -1 for 0.");

  m.def(
      "last_two_streets_hit",
      [](py::handle lst) {
        return last_two_streets_hit(to_streets(lst, "last_two_streets_hit", "lst"));
      },
      "lst"_a, "The latest two different streets of a street history, the latest first.");

  m.def(
      "find_bet_amount",
      [](py::handle Level, py::handle prog, py::handle base_unit, py::handle mode,
         py::handle balance, py::handle initial_balance_1) {
        const char* operation = "find_bet_amount";
        return find_bet_amount(
            to_real(Level, argument(operation, "Level")),
            to_real(base_unit, argument(operation, "base_unit")), [&] {
              return SeriesArguments{
                  to_real(prog, argument(operation, "prog")),
                  to_text(mode, argument(operation, "mode")),
                  to_real(balance, argument(operation, "balance")),
                  to_real(initial_balance_1, argument(operation, "initial_balance_1"))};
            });
      },
      "Level"_a, "prog"_a, "base_unit"_a, "mode"_a, "balance"_a, "initial_balance_1"_a,
      "The total stake of a spin, rounded to two decimals.");

  m.def(
      "power_and_remainder",
      [](py::handle n, py::handle base) { return power_and_remainder_of(n, base); }, "n"_a,
      "base"_a = 2, "The largest exponent with base ** exponent <= n, and the rest.");

  m.def(
      "bet_on_streets",
      [tavrin](py::object casino, py::object table, py::handle begin) {
        PythonTable::Identity identity;
        identity.casino = casino;
        identity.table = table;
        PythonTable services(tavrin, identity);
        GilReleasingClock clock(platform().clock());
        const py::int_ first = to_whole_number(begin, argument("bet_on_streets", "begin"));
        const int index = checked_begin(PythonNumber(first), describe(first));
        const StreetChoice choice = bet_on_streets(services, clock, index);
        return py::make_tuple(py::cast(choice.last_two_strts_hit), py::cast(choice.streets));
      },
      "casino"_a, "table"_a, "begin"_a,
      "Observes the table's latest results: (the two streets left out, the ten to bet on).");

  m.def(
      "is_street_moved",
      [](py::handle casino, py::handle table, py::handle n, py::handle m_) {
        is_street_moved(platform().pointer(), as_text(casino), as_text(table),
                        to_real(n, argument("is_street_moved", "n")),
                        to_real(m_, argument("is_street_moved", "m")));
      },
      "casino"_a, "table"_a, "n"_a, "m"_a, "The companion of move_street; changes nothing.");

  m.def(
      "move_street",
      [](py::handle casino, py::handle table, py::handle n, py::handle m_) {
        GilReleasingClock clock(platform().clock());
        move_street(platform().pointer(), clock, as_text(casino), as_text(table),
                    to_real(n, argument("move_street", "n")),
                    to_real(m_, argument("move_street", "m")));
      },
      "casino"_a, "table"_a, "n"_a, "m"_a,
      "Drags along the row of street bets from street position n to m.");

  m.def(
      "Orvanta_Strategy",
      [tavrin, live_graph](py::object casino, py::object table, py::object currency,
                           py::handle base_unit, py::handle initial_balance, py::handle goal,
                           py::handle max_loss, py::handle number, py::object to_addr,
                           py::object version, py::handle liveStats) {
        const bool live_stats = truth_of(liveStats);
        PythonTable services(tavrin, {casino, table, currency, version, to_addr});
        PythonLiveGraphFactory graphs(live_graph);
        GilReleasingClock clock(platform().clock());
        LiveServices host{services, graphs, platform().pointer(), clock, platform().env()};
        Orvanta_Strategy(host, as_text(casino), as_text(table),
                         to_real(base_unit, argument("Orvanta_Strategy", "base_unit")),
                         to_real(initial_balance, argument("Orvanta_Strategy", "initial_balance")),
                         to_real(goal, argument("Orvanta_Strategy", "goal")),
                         to_real(max_loss, argument("Orvanta_Strategy", "max_loss")),
                         to_run_settings(number), live_stats);
      },
      "casino"_a, "table"_a, "currency"_a, "base_unit"_a, "initial_balance"_a, "goal"_a,
      "max_loss"_a, "number"_a, "to_addr"_a, "version"_a, "liveStats"_a,
      "Plays one live run on the host's table.");

  m.def(
      "Orvanta_Simulator",
      [percentages](py::handle base_unit, py::handle initial_balance, py::handle goal,
                    py::handle max_loss) {
        PythonSpins spins(percentages);
        return std::string(Orvanta_Simulator(
            spins, to_real(base_unit, argument("Orvanta_Simulator", "base_unit")),
            to_real(initial_balance, argument("Orvanta_Simulator", "initial_balance")),
            to_real(goal, argument("Orvanta_Simulator", "goal")),
            to_real(max_loss, argument("Orvanta_Simulator", "max_loss"))));
      },
      "base_unit"_a, "initial_balance"_a, "goal"_a, "max_loss"_a,
      "One simulated run: \"yes\" when it reached its goal, else \"no\".");

  m.def(
      "Orvanta_Percentage",
      [percentages](py::handle base_unit, py::handle initial_balance, py::handle goal,
                    py::handle max_loss) {
        PythonSpins spins(percentages);
        PythonConsole console;
        return Orvanta_Percentage(
            spins, console, to_real(base_unit, argument("Orvanta_Percentage", "base_unit")),
            to_real(initial_balance, argument("Orvanta_Percentage", "initial_balance")),
            to_real(goal, argument("Orvanta_Percentage", "goal")),
            to_real(max_loss, argument("Orvanta_Percentage", "max_loss")));
      },
      "base_unit"_a, "initial_balance"_a, "goal"_a, "max_loss"_a,
      "The share of 10000 simulated runs that reach their goal, in percent.");

  m.def(
      "Orvanta_Optimal_Base_Unit",
      [tavrin, percentages](py::object casino, py::object table, py::object currency,
                            py::handle initial_balance, py::handle goal, py::handle max_loss) {
        PythonTable::Identity identity;
        identity.casino = casino;
        identity.table = table;
        identity.currency = currency;
        PythonTable services(tavrin, identity);
        PythonSpins spins(percentages);
        PythonConsole console;
        const OptimalBaseUnit best = Orvanta_Optimal_Base_Unit(
            services, spins, console,
            to_real(initial_balance, argument("Orvanta_Optimal_Base_Unit", "initial_balance")),
            to_real(goal, argument("Orvanta_Optimal_Base_Unit", "goal")),
            to_real(max_loss, argument("Orvanta_Optimal_Base_Unit", "max_loss")));
        const py::object chip = services.last_base_units()[py::int_(best.index)];
        return py::make_tuple(chip, best.percentage);
      },
      "casino"_a, "table"_a, "currency"_a, "initial_balance"_a, "goal"_a, "max_loss"_a,
      "The table's chip with the best success percentage, and that percentage.");

  py::list all;
  for (const char* name : kOperations) all.append(name);
  m.attr("__all__") = all;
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
  define_operations(m, services[0], services[1], services[2]);
  return m;
}

}  // namespace orvanta::python
