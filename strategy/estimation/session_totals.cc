#include "strategy/estimation/session_totals.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace orvanta {

namespace {

// Amounts up to 2^53 cents are whole in a double.
constexpr double kMaxCents = 9007199254740992.0;

// A run's result is at most this many cents either way, so that a thousand
// of them add up without overflow.
constexpr std::int64_t kMaxRunResult = std::numeric_limits<std::int64_t>::max() / 4 / kMaxSessions;

// The outputs of one product that a task of for_each works out: some
// hundred microseconds of work in the large products, several tasks a
// thread.
constexpr std::size_t kChunk = 256;

// Below this many multiply-adds (a millisecond or two on one core) a
// product stays on the calling thread: waking the others, or starting them
// at the command's first shared work, costs more than they save.
constexpr std::uint64_t kSpreadFrom = 20'000'000;

// The chances of the totals of `runs` runs: chance[k] is that of the total
// runs * low + (start + k) * step.
struct Grid {
  long long runs;
  std::int64_t start;
  std::vector<double> chance;
  double left_out;  // chance that the kept totals lack for trimmed tails
};

double mass(const std::vector<double>& chance) {
  return std::accumulate(chance.begin(), chance.end(), 0.0);
}

void check_points(std::uint64_t points) {
  if (points > kMaxSessionGridPoints) {
    throw std::length_error("the session totals would span " + std::to_string(points) +
                            " grid points, more than " + std::to_string(kMaxSessionGridPoints) +
                            ": fewer sessions would fit");
  }
}

// The outputs one pass of the inner loop works out, held in registers.
constexpr std::size_t kBlock = 32;

// The blocks below give out[r] = the sum over the listed indices i (rising)
// of a[i] * b[r - i] for r below their width, where `b` points into a copy
// of the other factor padded with kBlock zeros on each side, so that a term
// outside it adds a zero. Each output is added up in the same order as one
// term at a time, from +0, with a rounding after each multiplication and
// each addition: adding a zero term to a sum of chances leaves it as it
// was, so the answer is the same to the last bit as a plain double loop
// over the terms inside the factor, on every kind of processor.

#if defined(__SSE2__) || defined(_M_X64)
// 16 outputs as eight sums of two, written out so that they stay in
// registers.
void sums_of_16(const double* a, const std::size_t* index, std::size_t count, const double* b,
                double* out) {
  __m128d s0 = _mm_setzero_pd(), s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0, s6 = s0, s7 = s0;
  for (std::size_t n = 0; n < count; ++n) {
    const std::size_t i = index[n];
    const __m128d p = _mm_set1_pd(a[i]);
    const double* at = b - i;
    s0 = _mm_add_pd(s0, _mm_mul_pd(p, _mm_loadu_pd(at)));
    s1 = _mm_add_pd(s1, _mm_mul_pd(p, _mm_loadu_pd(at + 2)));
    s2 = _mm_add_pd(s2, _mm_mul_pd(p, _mm_loadu_pd(at + 4)));
    s3 = _mm_add_pd(s3, _mm_mul_pd(p, _mm_loadu_pd(at + 6)));
    s4 = _mm_add_pd(s4, _mm_mul_pd(p, _mm_loadu_pd(at + 8)));
    s5 = _mm_add_pd(s5, _mm_mul_pd(p, _mm_loadu_pd(at + 10)));
    s6 = _mm_add_pd(s6, _mm_mul_pd(p, _mm_loadu_pd(at + 12)));
    s7 = _mm_add_pd(s7, _mm_mul_pd(p, _mm_loadu_pd(at + 14)));
  }
  _mm_storeu_pd(out, s0);
  _mm_storeu_pd(out + 2, s1);
  _mm_storeu_pd(out + 4, s2);
  _mm_storeu_pd(out + 6, s3);
  _mm_storeu_pd(out + 8, s4);
  _mm_storeu_pd(out + 10, s5);
  _mm_storeu_pd(out + 12, s6);
  _mm_storeu_pd(out + 14, s7);
}
#else
void sums_of_16(const double* a, const std::size_t* index, std::size_t count, const double* b,
                double* out) {
  double sum[16] = {};
  for (std::size_t n = 0; n < count; ++n) {
    const std::size_t i = index[n];
    const double p = a[i];
    const double* at = b - i;
    for (std::size_t r = 0; r < 16; ++r) sum[r] += p * at[r];
  }
  std::copy(std::begin(sum), std::end(sum), out);
}
#endif

// Where the processor has them, four doubles a vector: 32 outputs as eight
// sums of four, with the same operations on each double as above (no fused
// multiply-add). Not on Windows, whose compilers keep the stack too loosely
// aligned for these vectors.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__) && defined(__SSE2__) && \
    !defined(_WIN32)
#define ORVANTA_SESSION_SUMS_AVX 1
__attribute__((target("avx"))) void sums_of_32_avx(const double* a, const std::size_t* index,
                                                   std::size_t count, const double* b,
                                                   double* out) {
  __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0, s6 = s0, s7 = s0;
  for (std::size_t n = 0; n < count; ++n) {
    const std::size_t i = index[n];
    const __m256d p = _mm256_set1_pd(a[i]);
    const double* at = b - i;
    s0 = _mm256_add_pd(s0, _mm256_mul_pd(p, _mm256_loadu_pd(at)));
    s1 = _mm256_add_pd(s1, _mm256_mul_pd(p, _mm256_loadu_pd(at + 4)));
    s2 = _mm256_add_pd(s2, _mm256_mul_pd(p, _mm256_loadu_pd(at + 8)));
    s3 = _mm256_add_pd(s3, _mm256_mul_pd(p, _mm256_loadu_pd(at + 12)));
    s4 = _mm256_add_pd(s4, _mm256_mul_pd(p, _mm256_loadu_pd(at + 16)));
    s5 = _mm256_add_pd(s5, _mm256_mul_pd(p, _mm256_loadu_pd(at + 20)));
    s6 = _mm256_add_pd(s6, _mm256_mul_pd(p, _mm256_loadu_pd(at + 24)));
    s7 = _mm256_add_pd(s7, _mm256_mul_pd(p, _mm256_loadu_pd(at + 28)));
  }
  _mm256_storeu_pd(out, s0);
  _mm256_storeu_pd(out + 4, s1);
  _mm256_storeu_pd(out + 8, s2);
  _mm256_storeu_pd(out + 12, s3);
  _mm256_storeu_pd(out + 16, s4);
  _mm256_storeu_pd(out + 20, s5);
  _mm256_storeu_pd(out + 24, s6);
  _mm256_storeu_pd(out + 28, s7);
}
#endif

// out[r] for r below kBlock: output k + r of the product, where b_padded
// holds the other factor after kBlock zeros.
void block_of_outputs(const double* a, const std::size_t* index, std::size_t count,
                      const double* b_padded, std::size_t k, double* out) {
  const double* b = b_padded + kBlock + k;
#ifdef ORVANTA_SESSION_SUMS_AVX
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) {
    sums_of_32_avx(a, index, count, b, out);
    return;
  }
#endif
  sums_of_16(a, index, count, b, out);
  sums_of_16(a, index, count, b + 16, out + 16);
}

// Drops the lowest and the highest chances that add up to at most
// kSessionTailTrim at each end, at least one chance kept; returns the
// chance dropped.
double trim_tails(Grid& grid) {
  std::vector<double>& chance = grid.chance;
  std::size_t low = 0;
  double dropped_low = 0;
  while (low + 1 < chance.size() && dropped_low + chance[low] <= kSessionTailTrim) {
    dropped_low += chance[low++];
  }
  std::size_t high = chance.size();
  double dropped_high = 0;
  while (high > low + 1 && dropped_high + chance[high - 1] <= kSessionTailTrim) {
    dropped_high += chance[--high];
  }
  chance.erase(chance.begin() + static_cast<std::ptrdiff_t>(high), chance.end());
  chance.erase(chance.begin(), chance.begin() + static_cast<std::ptrdiff_t>(low));
  grid.start += static_cast<std::int64_t>(low);
  return dropped_low + dropped_high;
}

// The distribution of the sum of the totals of `x` and of `y`, its tails
// trimmed.
Grid product(const Grid& x, const Grid& y, std::uint64_t& work,
             const SessionTotalsOptions& options) {
  // The chances of `a` are walked one by one, each adding a scaled copy of
  // `b`: the one with fewer chances above zero is `a`.
  const auto nonzero = [](const Grid& g) {
    return static_cast<std::uint64_t>(
        std::count_if(g.chance.begin(), g.chance.end(), [](double p) { return p != 0; }));
  };
  const std::uint64_t x_nonzero = nonzero(x);
  const std::uint64_t y_nonzero = nonzero(y);
  const bool x_first = x_nonzero * y.chance.size() <= y_nonzero * x.chance.size();
  const Grid& a = x_first ? x : y;
  const Grid& b = x_first ? y : x;
  const std::uint64_t this_work = (x_first ? x_nonzero : y_nonzero) * b.chance.size();
  if (this_work > options.max_work - std::min(work, options.max_work)) {
    throw std::length_error("the session totals would take more than " +
                            std::to_string(options.max_work) +
                            " multiply-adds of convolution: fewer sessions would fit");
  }
  work += this_work;
  const std::size_t la = a.chance.size();
  const std::size_t lb = b.chance.size();
  check_points(static_cast<std::uint64_t>(la) + lb - 1);

  // The chances of `a` above zero by rising index, and `b` between zeros.
  std::vector<std::size_t> index;
  index.reserve(static_cast<std::size_t>(x_first ? x_nonzero : y_nonzero));
  for (std::size_t i = 0; i < la; ++i) {
    if (a.chance[i] != 0) index.push_back(i);
  }
  std::vector<double> b_padded(lb + 2 * kBlock, 0.0);
  std::copy(b.chance.begin(), b.chance.end(), b_padded.begin() + kBlock);

  const std::size_t size = la + lb - 1;
  const std::size_t chunks = (size + kChunk - 1) / kChunk;
  // Room for the last block's outputs past the end.
  std::vector<double> chance(chunks * kChunk, 0.0);
  // Each output is summed over the chances of `a` in rising order whatever
  // the chunks, so the answer does not depend on the threads.
  const auto chunk = [&](std::size_t c) {
    const std::size_t last = std::min(size, (c + 1) * kChunk);
    for (std::size_t k = c * kChunk; k < last; k += kBlock) {
      // The indices i with k + r - i inside b for some r below kBlock.
      const std::size_t i_first = k + 1 >= lb ? k + 1 - lb : 0;
      const auto from = std::lower_bound(index.begin(), index.end(), i_first);
      const auto to = std::upper_bound(from, index.end(), k + kBlock - 1);
      block_of_outputs(a.chance.data(), &*from, static_cast<std::size_t>(to - from),
                       b_padded.data(), k, chance.data() + k);
    }
  };
  if (options.for_each && this_work >= kSpreadFrom) {
    options.for_each(chunks, chunk);
  } else {
    for (std::size_t c = 0; c < chunks; ++c) chunk(c);
  }
  chance.resize(size);
  Grid out{x.runs + y.runs, x.start + y.start, std::move(chance), 0};
  // What the factors lacked, the product lacks in proportion.
  const double x_mass = mass(x.chance);
  const double y_mass = mass(y.chance);
  out.left_out = x.left_out * y_mass + x_mass * y.left_out + x.left_out * y.left_out;
  out.left_out += trim_tails(out);
  return out;
}

}  // namespace

std::int64_t amount_in_cents(double amount, const char* what) {
  if (!std::isfinite(amount)) {
    throw std::invalid_argument(std::string(what) + " must be a finite amount, got " +
                                std::to_string(amount));
  }
  const double scaled = amount * 100;
  if (std::fabs(scaled) > kMaxCents) {
    throw std::invalid_argument(std::string(what) + " " + std::to_string(amount) +
                                " is too large to count in cents");
  }
  const double cents = std::round(scaled);
  // A whole-cents amount times 100 is off a whole number by rounding only.
  const double slack = 1e-6 + 4 * std::numeric_limits<double>::epsilon() * std::fabs(scaled);
  if (std::fabs(scaled - cents) > slack) {
    throw std::invalid_argument(std::string(what) + " " + std::to_string(amount) +
                                " is not a whole number of cents");
  }
  return static_cast<std::int64_t>(cents);
}

namespace {

// One run's results in whole cents from the initial balance, checked: each
// chance finite and from 0 up, each result near enough to add up over
// sessions, rising.
std::vector<std::int64_t> run_results(const std::vector<BalanceChance>& one_run,
                                      double initial_balance) {
  const std::int64_t initial = amount_in_cents(initial_balance, "initial_balance");
  std::vector<std::int64_t> results;
  results.reserve(one_run.size());
  for (const BalanceChance& end : one_run) {
    if (!std::isfinite(end.chance) || end.chance < 0) {
      throw std::invalid_argument("the chance of final balance " + std::to_string(end.balance) +
                                  " must be a finite number from 0 up, got " +
                                  std::to_string(end.chance));
    }
    const std::int64_t result = amount_in_cents(end.balance, "final balance") - initial;
    if (result > kMaxRunResult || result < -kMaxRunResult) {
      throw std::invalid_argument("final balance " + std::to_string(end.balance) +
                                  " is too far from the initial balance to add up over sessions");
    }
    if (!results.empty() && result <= results.back()) {
      throw std::invalid_argument("the final balances must rise, but " +
                                  std::to_string(end.balance) +
                                  " follows a balance at least as high");
    }
    results.push_back(result);
  }
  return results;
}

}  // namespace

SessionTotals session_totals(const std::vector<BalanceChance>& one_run, double initial_balance,
                             long long sessions, const SessionTotalsOptions& options) {
  if (sessions < 1 || sessions > kMaxSessions) {
    throw std::invalid_argument("sessions must be from 1 to " + std::to_string(kMaxSessions) +
                                ", got " + std::to_string(sessions));
  }
  if (one_run.empty()) {
    throw std::invalid_argument("the session totals need at least one final balance of a run");
  }
  const std::vector<std::int64_t> results = run_results(one_run, initial_balance);
  const std::int64_t low = results.front();
  std::int64_t step = 0;
  for (const std::int64_t result : results) step = std::gcd(step, result - low);
  if (step == 0) step = 1;

  Grid run{1, 0, {}, 0};
  check_points(static_cast<std::uint64_t>((results.back() - low) / step) + 1);
  run.chance.assign(static_cast<std::size_t>((results.back() - low) / step) + 1, 0.0);
  double mean = 0;
  for (std::size_t i = 0; i < results.size(); ++i) {
    run.chance[static_cast<std::size_t>((results[i] - low) / step)] = one_run[i].chance;
    mean += one_run[i].chance * static_cast<double>(results[i]);
  }

  // Repeated squaring: `power` is the total of 2^bit runs, `sum` that of
  // the bits of `sessions` below it.
  std::uint64_t work = 0;
  Grid power = run;
  Grid sum{};
  bool have_sum = false;
  for (long long left = sessions;;) {
    if (left & 1) {
      sum = have_sum ? product(sum, power, work, options) : power;
      have_sum = true;
    }
    left >>= 1;
    if (left == 0) break;
    power = product(power, power, work, options);
  }

  SessionTotals answer{};
  answer.sessions = sessions;
  answer.expected_total = static_cast<double>(sessions) * mean / 100;
  answer.left_out = sum.left_out;
  answer.multiply_adds = work;
  for (std::size_t k = 0; k < sum.chance.size(); ++k) {
    const double chance = sum.chance[k];
    if (chance == 0) continue;
    const std::int64_t total = sessions * low + (sum.start + static_cast<std::int64_t>(k)) * step;
    answer.totals.push_back({total, chance});
    if (total > 0) {
      answer.ahead += chance;
    } else if (total < 0) {
      answer.behind += chance;
    } else {
      answer.even += chance;
    }
  }
  // One run's chances add up to one only up to their rounding, a few units
  // of the last place, and a product of n runs multiplies that by n (at a
  // thousand sessions, some 1e-12). Where the three sums come out above one,
  // the largest gives up the excess, the least change relative to each:
  // none passes one, nor does their sum.
  const double parts = answer.ahead + answer.behind + answer.even;
  if (parts > 1) {
    double* three[] = {&answer.ahead, &answer.behind, &answer.even};
    std::sort(std::begin(three), std::end(three), [](double* a, double* b) { return *a < *b; });
    *three[2] = std::min(*three[2], 1 - (*three[0] + *three[1]));
  }
  return answer;
}

std::int64_t total_percentile(const SessionTotals& totals, double q) {
  if (!(q > 0 && q <= 1)) {
    throw std::invalid_argument("a percentile needs 0 < q <= 1, got " + std::to_string(q));
  }
  if (totals.totals.empty()) {
    throw std::invalid_argument("a percentile needs at least one total");
  }
  double below = 0;
  for (const TotalChance& total : totals.totals) {
    below += total.chance;
    if (below >= q) return total.cents;
  }
  return totals.totals.back().cents;
}

}  // namespace orvanta
