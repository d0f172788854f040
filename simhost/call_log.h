// The embedded table's record of what the library asked of it: the latest
// calls of its services and the latest clicks it refused, each with the
// clock's time, and how many there were in all, so that a run of any length
// is watched in constant memory.

#ifndef ORVANTA_SIMHOST_CALL_LOG_H_
#define ORVANTA_SIMHOST_CALL_LOG_H_

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

namespace orvanta::simhost {

// Appends `entry` to `log` and keeps its latest `kept` entries.
template <class T>
void keep_latest(std::deque<T>& log, T entry, std::size_t kept) {
  log.push_back(std::move(entry));
  while (log.size() > kept) log.pop_front();
}

// One operation of the table services as the library called it.
struct TableCall {
  double time;            // clock time of the call
  std::string operation;  // the host's name, "click_on_triple"
  std::string arguments;  // what the library passed, ", " between values
  std::string answer;     // what the table answered, "" for nothing
  double waited;          // the table's own time inside the call
};

// A click the table did not take.
struct Refusal {
  double time;
  std::string operation;
  std::string reason;
};

class CallLog {
 public:
  // Keeps the latest `kept` calls and the latest `kept` refusals.
  explicit CallLog(std::size_t kept) : kept_(kept) {}

  void add(TableCall call);
  void add(Refusal refusal);

  const std::deque<TableCall>& calls() const { return calls_; }
  const std::deque<Refusal>& refusals() const { return refusals_; }
  long long call_count() const { return call_count_; }
  long long refusal_count() const { return refusal_count_; }
  // The refusals counted but no longer kept, all earlier than refusals().
  long long refusals_let_go() const {
    return refusal_count_ - static_cast<long long>(refusals_.size());
  }

 private:
  std::size_t kept_;
  std::deque<TableCall> calls_;
  std::deque<Refusal> refusals_;
  long long call_count_ = 0;
  long long refusal_count_ = 0;
};

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_CALL_LOG_H_
