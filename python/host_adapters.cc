#include "python/host_adapters.h"

#include <pybind11/stl.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace orvanta::python {

py::object PyHostValue::unwrap(const HostValuePtr& value) {
  const auto* host = dynamic_cast<const PyHostValue*>(value.get());
  return host != nullptr ? host->object() : py::none();
}

double to_real(py::handle value, const char* what) {
  const double real = PyFloat_AsDouble(value.ptr());
  if (real == -1.0 && PyErr_Occurred() != nullptr) {
    PyErr_Clear();
    throw py::type_error(std::string(what) + " must be a real number, not " +
                         std::string(py::str(py::type::handle_of(value).attr("__name__"))));
  }
  return real;
}

std::string as_text(py::handle value) {
  return py::isinstance<py::str>(value) ? value.cast<std::string>() : std::string();
}

void PythonConsole::print_line(std::string_view line) {
  py::object out = py::module_::import("sys").attr("stdout");
  out.attr("write")(py::str(line.data(), line.size()));
  out.attr("write")("\n");
  out.attr("flush")();
}

std::vector<double> PythonTable::get_base_units() {
  base_units_ = tavrin_.attr("get_base_units")(id_.casino, id_.table, id_.currency);
  std::vector<double> values;
  for (py::handle chip : base_units_) values.push_back(to_real(chip, "a chip value"));
  return values;
}

double PythonTable::max_street() { return to_real(call("max_bets")[py::int_(2)], "max_bets()[2]"); }

bool PythonTable::is_light() { return py::bool_(call("is_light")); }

void PythonTable::mute() { call("mute"); }

void PythonTable::speak_message() { tavrin_.attr("speak_message")(); }

bool PythonTable::can_I_bet() { return py::bool_(call("can_I_bet")); }

bool PythonTable::bet_time_closed() { return py::bool_(call("bet_time_closed")); }

void PythonTable::click_at(double x, double y) { tavrin_.attr("click_at")(x, y); }

HostValuePtr PythonTable::base_unit_chip(std::size_t position) {
  if (base_units_.is_none() || position >= py::len(base_units_)) {
    throw std::out_of_range("no chip at position " + std::to_string(position) +
                            " of the table's chip values");
  }
  return PyHostValue::wrap(base_units_[py::int_(position)]);
}

void PythonTable::click_at_base_unit(const HostValuePtr& chip, double balance,
                                     double initial_balance) {
  tavrin_.attr("click_at_base_unit")(id_.casino, id_.table, id_.currency, PyHostValue::unwrap(chip),
                                     balance, initial_balance, id_.version);
}

std::vector<ChipCount> PythonTable::find_best_combination(double amount) {
  const py::object counts = tavrin_.attr("find_best_combination")(
      id_.casino, id_.table, id_.currency, amount, id_.version);
  std::vector<ChipCount> combination;
  for (py::handle item : counts.attr("items")()) {
    const auto pair = py::reinterpret_borrow<py::tuple>(item);
    const py::object count = py::reinterpret_steal<py::object>(PyNumber_Index(pair[1].ptr()));
    if (!count) throw py::error_already_set();
    combination.push_back({PyHostValue::wrap(pair[0]), count.cast<long long>()});
  }
  return combination;
}

void PythonTable::click_on_triple(int street_number) {
  tavrin_.attr("click_on_triple")(id_.casino, id_.table, street_number);
}

void PythonTable::click_at_repeat(double initial_balance) {
  tavrin_.attr("click_at_repeat")(id_.casino, id_.table, initial_balance, id_.version);
}

void PythonTable::click_at_double(double initial_balance) {
  tavrin_.attr("click_at_double")(id_.casino, id_.table, initial_balance, id_.version);
}

void PythonTable::click_on_black() { call("click_on_black"); }

void PythonTable::click_at_undo(double balance, double initial_balance) {
  tavrin_.attr("click_at_undo")(id_.casino, id_.table, balance, initial_balance);
}

int PythonTable::result_check(int position) {
  const py::object answer = tavrin_.attr("result_check")(id_.casino, id_.table, position);
  const double result = to_real(answer, "result_check's answer");
  if (!(result >= 0 && result <= 36 && result == std::trunc(result))) {
    throw std::invalid_argument("result_check answered " + std::string(py::repr(answer)) +
                                ", which is not a pocket from 0 to 36");
  }
  return static_cast<int>(result);
}

HostValuePtr PythonTable::format_time(long long seconds) {
  return PyHostValue::wrap(tavrin_.attr("format_time")(seconds));
}

void PythonTable::save_balance(const std::vector<long long>& values) {
  tavrin_.attr("save_balance")(py::cast(values));
}

void PythonTable::save_balance(const std::vector<double>& values) {
  tavrin_.attr("save_balance")(py::cast(values));
}

void PythonTable::save_data(const RunRecord& record) {
  py::list row;
  row.append(record.formatted_date);
  row.append(id_.casino);
  row.append(py::str(kDisplayName.data(), kDisplayName.size()));
  row.append(record.base_unit);
  row.append(record.initial_balance);
  row.append(record.goal);
  row.append(record.balance);
  row.append(record.outcome);
  row.append(PyHostValue::unwrap(record.total_time));
  tavrin_.attr("save_data")(row);
}

void PythonTable::send_email(const RunReport& report, std::string_view from_addr) {
  using namespace pybind11::literals;
  tavrin_.attr("send_email")(id_.casino, id_.table, id_.to_addr, report.outcome, id_.currency,
                             report.base_unit, report.initial_balance, report.balance, report.goal,
                             PyHostValue::unwrap(report.total_time),
                             py::str(kDisplayName.data(), kDisplayName.size()),
                             "from_addr"_a = py::str(from_addr.data(), from_addr.size()));
}

namespace {

class PythonLiveGraph final : public LiveGraph {
 public:
  explicit PythonLiveGraph(py::object window) : window_(std::move(window)) {}
  ~PythonLiveGraph() override {
    py::gil_scoped_acquire gil;
    window_ = py::object();
  }

  void update_graph(std::string_view label, const std::vector<long long>& spins,
                    const std::vector<double>& balances, double stake) override {
    window_.attr("update_graph")(py::str(label.data(), label.size()), py::cast(spins),
                                 py::cast(balances), stake);
  }
  void keep_alive() override { window_.attr("keep_alive")(); }
  void run() override { window_.attr("run")(); }

 private:
  py::object window_;
};

}  // namespace

std::unique_ptr<LiveGraph> PythonLiveGraphFactory::create(std::string_view title,
                                                          std::string_view name,
                                                          std::string_view icon_path,
                                                          double initial_balance) {
  py::object window = live_graph_.attr("LiveGraph")(
      py::str(title.data(), title.size()), py::str(name.data(), name.size()),
      py::str(icon_path.data(), icon_path.size()), initial_balance);
  return std::make_unique<PythonLiveGraph>(std::move(window));
}

}  // namespace orvanta::python
