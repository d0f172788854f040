// The host's Python services seen through the library's interfaces.
//
// Each adapter holds the host's objects and calls the host's functions by
// name with the host's own values (casino, table, currency, version, the
// e-mail address) exactly as the host gave them; only what the library
// decides (a chip, a street number, a balance) is converted. Every call
// runs with the GIL held; an exception of the host's crosses the core as
// pybind11::error_already_set and reaches the caller as the same object.

#ifndef ORVANTA_PYTHON_HOST_ADAPTERS_H_
#define ORVANTA_PYTHON_HOST_ADAPTERS_H_

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_clock.h"
#include "strategy/host/console.h"
#include "strategy/host/host_value.h"
#include "strategy/host/live_graph.h"
#include "strategy/host/spin_source.h"
#include "strategy/host/table_services.h"

namespace orvanta::python {

namespace py = pybind11;

// A host object that the library only carries (a chip of
// find_best_combination, the duration text of format_time).
class PyHostValue final : public HostValue {
 public:
  explicit PyHostValue(py::object object) : object_(std::move(object)) {}
  ~PyHostValue() override {
    py::gil_scoped_acquire gil;
    object_ = py::object();
  }

  const py::object& object() const { return object_; }

  static HostValuePtr wrap(py::object object) {
    return std::make_shared<const PyHostValue>(std::move(object));
  }
  // The host object behind `value`; None for a value that did not come
  // from the host.
  static py::object unwrap(const HostValuePtr& value);

 private:
  py::object object_;
};

// How a message shows a Python value: its repr, cut short, or the size of an
// integer too long to write out.
std::string describe(py::handle value);

// The value of a Python number as a real. `what` names the operation and
// the argument ("find_street: result"): TypeError for what is not a number,
// OverflowError for an integer beyond the range of a double. An exception
// that the number itself raises passes through as it is.
double to_real(py::handle value, const std::string& what);

// A whole number given as an integer, an object with __index__ or a real
// with a whole value, as a Python int of any size: TypeError for what is not
// a number, ValueError for a real that is not whole.
py::int_ to_whole_number(py::handle value, const std::string& what);

// The same, refused with OverflowError when it does not fit a long long
// (or an int).
long long to_long_long(py::handle value, const std::string& what);
int to_int(py::handle value, const std::string& what);

// A text of the library's as Python text. It is UTF-8, as all of the
// library's texts are.
inline py::str python_text(std::string_view text) { return py::str(text.data(), text.size()); }

// A text of the host's as the library compares it: the text itself, or an
// empty text (which matches none of the outside parties' names) for a value
// that is not text.
std::string as_text(py::handle value);

// str(value) as UTF-8 text; ValueError naming `what` for a text that UTF-8
// cannot hold (a lone surrogate).
std::string to_text(py::handle value, const std::string& what);

// The amounts of a live run as the host gave them, for the calls that hand
// them back unchanged: the base unit as the very object; the initial
// balance and the goal, which the run rounds to two decimals, as the host's
// int where it gave a whole number (Python's round keeps an int as it is),
// else None (the rounded real is handed over). Computed amounts (balances,
// stakes) are reals.
struct HostAmounts {
  py::object base_unit = py::none();
  py::object initial_balance = py::none();
  py::object goal = py::none();

  // The host's int `given` (the amount that the run rounded), or `amount` as
  // a real where the host gave none.
  static py::object amount_or(const py::object& given, double amount);
  // The whole number of a host's int (an int subclass as the plain int that
  // round gives), None for any other value.
  static py::object whole_or_none(py::handle value);
};

// Percentages.spin_wheel, one call per spin.
class PythonSpins final : public SpinSource {
 public:
  explicit PythonSpins(py::module_ percentages) : spin_wheel_(percentages.attr("spin_wheel")) {}
  double spin_wheel() override;

 private:
  py::object spin_wheel_;
};

// Python's sys.stdout, looked up at every line, as print() does.
class PythonConsole final : public Console {
 public:
  void print_line(std::string_view line) override;
};

// Runs the host's handlers of the signals that have arrived (Python runs
// them only between its own instructions, so native work that calls no
// Python code would hold them back); a handler that raises (KeyboardInterrupt
// for Ctrl-C) ends the operation with its exception, which crosses the core
// as pybind11::error_already_set. Needs the GIL.
inline void handle_pending_signals() {
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

// A clock whose sleeps release the GIL, as time.sleep does, so that the
// host's other threads (its window) keep running. On the machine's clock a
// sleep is made of slices of at most kSignalSliceSeconds, between which the
// host's pending signals are handled (handle_pending_signals): Ctrl-C ends a
// wait within a slice. Any other clock (a test's virtual one) sleeps in one
// call.
class GilReleasingClock final : public Clock {
 public:
  static constexpr double kSignalSliceSeconds = 0.1;

  explicit GilReleasingClock(Clock& inner) : inner_(inner), real_(&inner == &system_clock()) {}
  double now() override { return inner_.now(); }
  void sleep(double seconds) override;
  LocalDate today() override { return inner_.today(); }

 private:
  Clock& inner_;
  bool real_;
};

// The host's Tavrin for one call of an entry operation. Values the caller
// did not give (an estimate has no version or address) are None.
class PythonTable final : public TableServices {
 public:
  struct Identity {
    py::object casino = py::none();
    py::object table = py::none();
    py::object currency = py::none();
    py::object version = py::none();
    py::object to_addr = py::none();
    HostAmounts amounts;
  };

  PythonTable(py::module_ tavrin, Identity identity)
      : tavrin_(std::move(tavrin)), id_(std::move(identity)) {}

  // The host's own answer of the last get_base_units, so that a chosen
  // chip can be handed back as the host's object.
  const py::object& last_base_units() const { return base_units_; }

  std::vector<double> get_base_units() override;
  double max_street() override;
  bool is_light() override;
  void mute() override;
  void speak_message() override;
  bool can_I_bet() override;
  bool bet_time_closed() override;
  void click_at(double x, double y) override;
  HostValuePtr base_unit_chip(std::size_t position) override;
  void click_at_base_unit(const HostValuePtr& chip, double balance,
                          double initial_balance) override;
  std::vector<ChipCount> find_best_combination(double amount) override;
  void click_on_triple(int street_number) override;
  void click_at_repeat(double initial_balance) override;
  void click_at_double(double initial_balance) override;
  void click_on_black() override;
  void click_at_undo(double balance, double initial_balance) override;
  int result_check(int position) override;
  HostValuePtr format_time(long long seconds) override;
  void save_balance(const std::vector<long long>& values) override;
  void save_balance(const std::vector<double>& values) override;
  void save_data(const RunRecord& record) override;
  void send_email(const RunReport& report, std::string_view from_addr) override;

 private:
  py::object call(const char* name) { return tavrin_.attr(name)(id_.casino, id_.table); }
  // The amounts the run hands back, as the host gave them (HostAmounts).
  py::object initial(double initial_balance) const {
    return HostAmounts::amount_or(id_.amounts.initial_balance, initial_balance);
  }
  py::object base_unit(double value) const {
    return id_.amounts.base_unit.is_none() ? py::float_(value) : id_.amounts.base_unit;
  }

  py::module_ tavrin_;
  Identity id_;
  py::object base_units_ = py::none();
};

// Live_Graph.LiveGraph, one window per live run.
// The window gets the host's own initial balance (HostAmounts) where the run
// hands it over: at its creation and as the one balance of its first
// update; the stake 0 of the first and the last update is the whole number 0.
class PythonLiveGraphFactory final : public LiveGraphFactory {
 public:
  PythonLiveGraphFactory(py::module_ live_graph, py::object initial_balance = py::none())
      : live_graph_(std::move(live_graph)), initial_balance_(std::move(initial_balance)) {}
  std::unique_ptr<LiveGraph> create(std::string_view title, std::string_view name,
                                    std::string_view icon_path, double initial_balance) override;

 private:
  py::module_ live_graph_;
  py::object initial_balance_;
};

}  // namespace orvanta::python

#endif  // ORVANTA_PYTHON_HOST_ADAPTERS_H_
