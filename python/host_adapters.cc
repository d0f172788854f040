#include "python/host_adapters.h"

#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvanta::python {

py::object PyHostValue::unwrap(const HostValuePtr& value) {
  // The cast of a null pointer gives null, so an empty handle becomes None just as a foreign value
  // does.
  const auto* host = dynamic_cast<const PyHostValue*>(value.get());
  return host != nullptr ? host->object() : py::none();
}

namespace {

std::string type_name(py::handle value) {
  return py::str(py::type::handle_of(value).attr("__name__"));
}

// For C API calls that return a new reference, or null with an error set. A borrowed reference
// must not come through here: its count would drop once too often.
py::object steal(PyObject* result) {
  if (result == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(result);
}

// A Python int as a long long, or the side on which it leaves that range.
struct BoundedWhole {
  long long value;  // -1 when it does not fit
  int overflow;     // -1 below the range, +1 above it, 0 when it fits
};

// `whole` (an int, as PyNumber_Index gives) read into a long long; a Python
// error while reading it is thrown as it is.
BoundedWhole bounded_whole(py::handle whole) {
  int overflow = 0;
  const long long value = PyLong_AsLongLongAndOverflow(whole.ptr(), &overflow);
  // -1 is both an ordinary value and the marker of failure, so it counts as an error only with an
  // error pending. Leaving the range sets no Python error: 2**63 comes back as value -1 with
  // overflow +1.
  if (value == -1 && overflow == 0 && PyErr_Occurred() != nullptr) throw py::error_already_set();
  return {value, overflow};
}

// Whether the pending Python error is `type`; if so it is cleared, so that
// the caller can raise its own error in its place. Any other error stays.
bool take_error(PyObject* type) {
  // Subclasses match too, so asking for UnicodeError also takes a UnicodeEncodeError. An error
  // must be pending when this is called.
  if (PyErr_ExceptionMatches(type) == 0) return false;
  PyErr_Clear();
  return true;
}

// The first part of every refusal of a host's answer.
std::string answered(const char* service, py::handle answer) {
  return std::string(service) + " answered " + describe(answer) + ", ";
}

// A real of a host's answer (the answer itself or an element of it, as
// `whose` says: "which", "whose element 2"): a number other than NaN.
double real_in_answer(const char* service, py::handle answer, py::handle value,
                      std::string_view whose) {
  // An infinity passes; NaN alone is refused, further down, since every comparison with it would
  // be false.
  const double real = PyFloat_AsDouble(value.ptr());
  if (real == -1.0 && PyErr_Occurred() != nullptr) {
    // The error is cleared before the message is built, because describe runs Python code (the
    // value's repr), which must not start with an exception pending.
    if (take_error(PyExc_TypeError)) {
      throw py::type_error(answered(service, answer) + std::string(whose) +
                           " is not a real number");
    }
    if (take_error(PyExc_OverflowError)) {
      throw std::overflow_error(answered(service, answer) + std::string(whose) +
                                " is too large for a real number");
    }
    throw py::error_already_set();
  }
  if (std::isnan(real)) {
    throw std::invalid_argument(answered(service, answer) + std::string(whose) + " is NaN");
  }
  return real;
}

// The operation `name` of a host's answer, looked up when it is used; an
// answer without it is an AttributeError naming the service.
py::object method(const char* service, py::handle answer, const char* name) {
  PyObject* found = PyObject_GetAttrString(answer.ptr(), name);
  if (found == nullptr) {
    if (!take_error(PyExc_AttributeError)) throw py::error_already_set();
    throw py::attribute_error(answered(service, answer) + "which has no " + name + "()");
  }
  return py::reinterpret_steal<py::object>(found);
}

// Whether `value` can be walked by a for loop. Asked of its type, so that an
// exception of the host's own __iter__ is never taken for a wrong kind.
bool is_iterable(py::handle value) {
  // The second test admits classes that have only __getitem__, which Python's for loop also walks.
  return Py_TYPE(value.ptr())->tp_iter != nullptr || PySequence_Check(value.ptr()) == 1;
}

}  // namespace

std::string describe(py::handle value) {
  constexpr std::size_t kLongest = 80;
  if (PyLong_Check(value.ptr())) {
    // 256 bits are at most 78 digits, 79 characters with a sign, so a plain int that gets past
    // this test is shown in full under the limit of 80. Longer ones are never turned into digits,
    // which Python may refuse for very long integers.
    const auto bits = value.attr("bit_length")().cast<unsigned long long>();
    if (bits > 256) return "an integer of " + std::to_string(bits) + " bits";
  }
  std::string text = py::repr(value);
  if (text.size() > kLongest) text = text.substr(0, kLongest - 3) + "...";
  return text;
}

double to_real(py::handle value, const std::string& what) {
  const double real = PyFloat_AsDouble(value.ptr());
  // As in real_in_answer, -1.0 alone proves nothing. NaN and infinities are returned like other
  // reals, so a caller that cannot use them has to refuse them itself.
  if (real == -1.0 && PyErr_Occurred() != nullptr) {
    if (take_error(PyExc_TypeError)) {
      throw py::type_error(what + " must be a real number, not " + type_name(value));
    }
    if (take_error(PyExc_OverflowError)) {
      throw std::overflow_error(what + " is too large: " + describe(value) +
                                " is beyond the range of a real number");
    }
    throw py::error_already_set();
  }
  return real;
}

py::int_ to_whole_number(py::handle value, const std::string& what) {
  // Integers skip the way through a double, which would round them: 2**53 + 1 would arrive as
  // 2**53.
  if (PyIndex_Check(value.ptr()) == 1) {
    return py::reinterpret_steal<py::int_>(steal(PyNumber_Index(value.ptr())).release());
  }
  const double real = to_real(value, what);
  // 3.0 passes and 3.5 is refused. NaN and the infinities fail isfinite and get the same
  // ValueError, so PyLong_FromDouble below never sees them.
  if (!(std::isfinite(real) && real == std::trunc(real))) {
    throw py::value_error(what + " must be a whole number, not " + describe(value));
  }
  return py::reinterpret_steal<py::int_>(steal(PyLong_FromDouble(real)).release());
}

long long to_long_long(py::handle value, const std::string& what) {
  // The temporary Python int lives until the end of this statement, long enough for bounded_whole
  // to read it through its handle.
  const BoundedWhole whole = bounded_whole(to_whole_number(value, what));
  if (whole.overflow != 0) {
    throw std::overflow_error(what + " is too large: " + describe(value) +
                              " does not fit a 64-bit whole number");
  }
  return whole.value;
}

int to_int(py::handle value, const std::string& what) {
  const BoundedWhole whole = bounded_whole(to_whole_number(value, what));
  // The overflow flag has to be tested as well as the range: 2**63 leaves -1 in value, which is a
  // perfectly good int.
  if (whole.overflow != 0 || whole.value < std::numeric_limits<int>::min() ||
      whole.value > std::numeric_limits<int>::max()) {
    throw std::overflow_error(what + " is too large: " + describe(value) +
                              " does not fit a 32-bit whole number");
  }
  return static_cast<int>(whole.value);
}

std::string as_text(py::handle value) {
  if (!PyUnicode_Check(value.ptr())) return std::string();
  Py_ssize_t size = 0;
  // The buffer belongs to the Python string. It is copied with its explicit size, so a text with a
  // NUL character inside is not cut there.
  const char* text = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
  if (text == nullptr) {
    // A text that UTF-8 cannot hold (a lone surrogate) is none of the
    // outside parties' names either.
    if (take_error(PyExc_UnicodeError)) return std::string();
    throw py::error_already_set();
  }
  return std::string(text, static_cast<std::size_t>(size));
}

std::string to_text(py::handle value, const std::string& what) {
  // Kept in a local because the UTF-8 buffer read below lives only as long as this string. Any
  // object is accepted, through its own str(); an exception from that passes on unchanged.
  const py::str text(value);
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (utf8 == nullptr) {
    if (!take_error(PyExc_UnicodeError)) throw py::error_already_set();
    throw py::value_error(what + " must be a text that UTF-8 can hold, not " + describe(value));
  }
  return std::string(utf8, static_cast<std::size_t>(size));
}

py::object HostAmounts::amount_or(const py::object& given, double amount) {
  return given.is_none() ? py::object(py::float_(amount)) : given;
}

py::object HostAmounts::whole_or_none(py::handle value) {
  if (!PyLong_Check(value.ptr())) return py::none();
  return steal(PyNumber_Index(value.ptr()));
}

double PythonSpins::spin_wheel() {
  // A spin source written in native code runs no handler of its own; the
  // runs of an estimate may last long.
  handle_pending_signals();
  // The callable was looked up when the adapter was built, so a spin_wheel replaced in the host's
  // module afterwards is not seen by this one.
  const py::object answer = spin_wheel_();
  return real_in_answer("Percentages.spin_wheel", answer, answer, "which");
}

void GilReleasingClock::sleep(double seconds) {
  if (!real_) {
    py::gil_scoped_release release;
    inner_.sleep(seconds);
    return;
  }
  using Steady = std::chrono::steady_clock;
  const Steady::time_point start = Steady::now();
  for (;;) {
    handle_pending_signals();
    // Time left is measured from the start instead of by adding up slices, so late wake-ups and
    // slow signal handlers do not lengthen the wait. A sleep of 0.25 s takes slices of about 0.1,
    // 0.1 and 0.05 s.
    const double left = seconds - std::chrono::duration<double>(Steady::now() - start).count();
    // Written as a negation so that NaN ends the loop too. A sleep of zero still handles the
    // pending signals once before it returns here.
    if (!(left > 0)) return;
    // The GIL is given up for the slice alone. The guard's scope ends with the loop body, so the
    // GIL is held again when the next pass handles signals.
    py::gil_scoped_release release;
    inner_.sleep(std::min(left, kSignalSliceSeconds));
  }
}

void PythonConsole::print_line(std::string_view line) {
  py::object out = py::module_::import("sys").attr("stdout");
  out.attr("write")(python_text(line));
  out.attr("write")("\n");
  // Flushed at once, so that the line shows before a long calculation even when stdout is a pipe
  // that buffers whole blocks.
  out.attr("flush")();
}

std::vector<double> PythonTable::get_base_units() {
  const char* service = "Tavrin.get_base_units";
  const py::object answer = tavrin_.attr("get_base_units")(id_.casino, id_.table, id_.currency);
  // A str can be iterated, but its characters are no chips, so it is refused as a whole rather
  // than at its first element.
  if (!is_iterable(answer) || PyUnicode_Check(answer.ptr())) {
    throw py::type_error(answered(service, answer) + "which is not a sequence of chip values");
  }
  // The chips themselves, so that a chosen one goes back as the host's own
  // object, whatever kind of sequence held them.
  base_units_ = steal(PySequence_List(answer.ptr()));
  // The values are read from the stored list and not from the answer: a generator is used up by
  // filling the list. Positions in the returned vector therefore equal positions in base_units_,
  // which base_unit_chip relies on.
  std::vector<double> values;
  for (py::handle chip : base_units_) {
    values.push_back(
        real_in_answer(service, answer, chip, "whose element " + std::to_string(values.size())));
  }
  return values;
}

double PythonTable::max_street() {
  const char* service = "Tavrin.max_bets";
  const py::object answer = call("max_bets");
  if (PySequence_Check(answer.ptr()) != 1 || PyUnicode_Check(answer.ptr())) {
    throw py::type_error(answered(service, answer) + "which is not a sequence of limits");
  }
  const Py_ssize_t size = PySequence_Size(answer.ptr());
  if (size < 0) throw py::error_already_set();
  // Element 2 taken as the host's sequence gives it: past its end, an
  // IndexError.
  if (size < 3) {
    throw std::out_of_range(answered(service, answer) + "which has no element 2");
  }
  const py::object limit = steal(PySequence_GetItem(answer.ptr(), 2));
  return real_in_answer(service, answer, limit, "whose element 2");
}

// The answer counts by Python's truth rules, here and in the other yes-or-no questions: None, 0
// and an empty list mean false.
bool PythonTable::is_light() { return py::bool_(call("is_light")); }

void PythonTable::mute() { call("mute"); }

// Called directly because call() would add the casino and the table, which this service is not
// given.
void PythonTable::speak_message() { tavrin_.attr("speak_message")(); }

bool PythonTable::can_I_bet() { return py::bool_(call("can_I_bet")); }

bool PythonTable::bet_time_closed() { return py::bool_(call("bet_time_closed")); }

void PythonTable::click_at(double x, double y) { tavrin_.attr("click_at")(x, y); }

HostValuePtr PythonTable::base_unit_chip(std::size_t position) {
  // The list is None until get_base_units has run. Positions count from 0, so with four chips 3 is
  // the last one accepted.
  if (base_units_.is_none() || position >= py::len(base_units_)) {
    throw std::out_of_range("no chip at position " + std::to_string(position) +
                            " of the table's chip values");
  }
  return PyHostValue::wrap(base_units_[py::int_(position)]);
}

void PythonTable::click_at_base_unit(const HostValuePtr& chip, double balance,
                                     double initial_balance) {
  tavrin_.attr("click_at_base_unit")(id_.casino, id_.table, id_.currency, PyHostValue::unwrap(chip),
                                     balance, initial(initial_balance), id_.version);
}

std::vector<ChipCount> PythonTable::find_best_combination(double amount) {
  const char* service = "Tavrin.find_best_combination";
  const py::object answer = tavrin_.attr("find_best_combination")(
      id_.casino, id_.table, id_.currency, amount, id_.version);
  // Its pairs as its own items() lists them: an answer without items() (None)
  // fails with an AttributeError, as the look-up of items() fails.
  const py::object items = method(service, answer, "items")();
  std::vector<ChipCount> combination;
  for (py::handle item : items) {
    // A pair as a for loop unpacks it: a tuple or a list of two.
    const bool pair = (PyTuple_Check(item.ptr()) || PyList_Check(item.ptr())) &&
                      PySequence_Fast_GET_SIZE(item.ptr()) == 2;
    if (!pair) {
      throw py::type_error(answered(service, answer) + "whose item " + describe(item) +
                           " is not a (chip, count) pair");
    }
    const py::handle chip = PySequence_Fast_GET_ITEM(item.ptr(), 0);
    const py::handle count = PySequence_Fast_GET_ITEM(item.ptr(), 1);
    const std::string whose = "whose count for the chip " + describe(chip);
    if (PyIndex_Check(count.ptr()) != 1) {
      throw py::type_error(answered(service, answer) + whose + " is " + describe(count) +
                           ", not a whole number");
    }
    const BoundedWhole whole = bounded_whole(steal(PyNumber_Index(count.ptr())));
    if (whole.overflow > 0)
      throw std::overflow_error(answered(service, answer) + whose + " is too large");
    if (whole.overflow < 0 || whole.value < 0) {
      throw std::invalid_argument(answered(service, answer) + whose + " is below zero");
    }
    // The chip is the host's chip value: what it is worth is read for the
    // run's check of what the chips make; the object itself goes back.
    const double worth = real_in_answer(service, answer, chip, "whose chip " + describe(chip));
    combination.push_back(
        {PyHostValue::wrap(py::reinterpret_borrow<py::object>(chip)), whole.value, worth});
  }
  return combination;
}

void PythonTable::click_on_triple(int street_number) {
  tavrin_.attr("click_on_triple")(id_.casino, id_.table, street_number);
}

void PythonTable::click_at_repeat(double initial_balance) {
  tavrin_.attr("click_at_repeat")(id_.casino, id_.table, initial(initial_balance), id_.version);
}

void PythonTable::click_at_double(double initial_balance) {
  tavrin_.attr("click_at_double")(id_.casino, id_.table, initial(initial_balance), id_.version);
}

void PythonTable::click_on_black() { call("click_on_black"); }

void PythonTable::click_at_undo(double balance, double initial_balance) {
  tavrin_.attr("click_at_undo")(id_.casino, id_.table, balance, initial(initial_balance));
}

int PythonTable::result_check(int position) {
  const char* service = "Tavrin.result_check";
  const py::object answer = tavrin_.attr("result_check")(id_.casino, id_.table, position);
  // Always throws, so the returns after its calls are reached only with a pocket in range.
  const auto refuse = [&] {
    throw std::invalid_argument(answered(service, answer) + "which is not a pocket from 0 to 36");
  };
  if (PyIndex_Check(answer.ptr()) == 1) {
    // Compared as a whole number of any size: a huge one is no pocket either.
    const BoundedWhole whole = bounded_whole(steal(PyNumber_Index(answer.ptr())));
    if (whole.overflow != 0 || whole.value < 0 || whole.value > 36) refuse();
    return static_cast<int>(whole.value);
  }
  // Reached by values without __index__, such as floats: 17.0 is accepted as pocket 17.
  const double result = PyFloat_AsDouble(answer.ptr());
  if (result == -1.0 && PyErr_Occurred() != nullptr) {
    if (!take_error(PyExc_TypeError)) throw py::error_already_set();
    throw py::type_error(answered(service, answer) + "which is not a spin result");
  }
  // The negated form also refuses NaN, for which each comparison is false. 17.5, -1.0 and 37.0 are
  // refused here too.
  if (!(result >= 0 && result <= 36 && result == std::trunc(result))) refuse();
  return static_cast<int>(result);
}

HostValuePtr PythonTable::format_time(long long seconds) {
  // The answer is not examined. save_data and send_email unwrap such a handle and pass on the
  // object inside.
  return PyHostValue::wrap(tavrin_.attr("format_time")(seconds));
}

void PythonTable::save_balance(const std::vector<long long>& values) {
  // Whole values reach the host as Python ints and those of the overload below as floats; each
  // call builds a new list.
  tavrin_.attr("save_balance")(py::cast(values));
}

void PythonTable::save_balance(const std::vector<double>& values) {
  tavrin_.attr("save_balance")(py::cast(values));
}

void PythonTable::save_data(const RunRecord& record) {
  py::list row;
  row.append(record.formatted_date);
  row.append(id_.casino);
  row.append(python_text(kDisplayName));
  row.append(base_unit(record.base_unit));
  row.append(initial(record.initial_balance));
  row.append(HostAmounts::amount_or(id_.amounts.goal, record.goal));
  row.append(record.balance);
  row.append(record.outcome);
  row.append(PyHostValue::unwrap(record.total_time));
  tavrin_.attr("save_data")(row);
}

void PythonTable::send_email(const RunReport& report, std::string_view from_addr) {
  using namespace pybind11::literals;
  tavrin_.attr("send_email")(id_.casino, id_.table, id_.to_addr, report.outcome, id_.currency,
                             base_unit(report.base_unit), initial(report.initial_balance),
                             report.balance, HostAmounts::amount_or(id_.amounts.goal, report.goal),
                             PyHostValue::unwrap(report.total_time), python_text(kDisplayName),
                             "from_addr"_a = python_text(from_addr));
}

namespace {

// The stake of an update: the run's 0 of the first and the last update as
// the whole number it writes (no round of play stakes nothing: a base unit
// that rounds to nothing is refused), any other stake as a real.
py::object stake_of(double stake) {
  if (stake == 0 && !std::signbit(stake)) return py::int_(0);
  return py::float_(stake);
}

class PythonLiveGraph final : public LiveGraph {
 public:
  PythonLiveGraph(py::object window, py::object initial_balance)
      : window_(std::move(window)), initial_balance_(std::move(initial_balance)) {}
  ~PythonLiveGraph() override {
    py::gil_scoped_acquire gil;
    window_ = py::object();
  }

  void update_graph(std::string_view label, const std::vector<long long>& spins,
                    const std::vector<double>& balances, double stake) override {
    py::list ys = py::cast(balances);
    // The first update shows the start balance that the host gave.
    if (first_update_ && balances.size() == 1) {
      ys[0] = HostAmounts::amount_or(initial_balance_, balances[0]);
    }
    first_update_ = false;
    call("update_graph")(python_text(label), py::cast(spins), ys, stake_of(stake));
  }
  void keep_alive() override { call("keep_alive")(); }
  void run() override { call("run")(); }

 private:
  py::object call(const char* name) { return method("Live_Graph.LiveGraph", window_, name); }

  py::object window_;
  py::object initial_balance_;
  bool first_update_ = true;
};

}  // namespace

std::unique_ptr<LiveGraph> PythonLiveGraphFactory::create(std::string_view title,
                                                          std::string_view name,
                                                          std::string_view icon_path,
                                                          double initial_balance) {
  // Each operation of the window is looked up when the run calls it: a
  // window without run() plays the run, saves its records and sends the
  // e-mail, and then fails with the AttributeError of that look-up.
  py::object window =
      live_graph_.attr("LiveGraph")(python_text(title), python_text(name), python_text(icon_path),
                                    HostAmounts::amount_or(initial_balance_, initial_balance));
  return std::make_unique<PythonLiveGraph>(std::move(window), initial_balance_);
}

}  // namespace orvanta::python
