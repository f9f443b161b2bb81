#include "domain/ids.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <mutex>

#include "domain/clock.h"

namespace lumapost {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void random_bytes(void* out, std::size_t size) {
  // sodium_init is idempotent and thread-safe; it only fails when no entropy source exists,
  // which leaves randombytes_buf aborting rather than returning weak bytes.
  static const int kInit = sodium_init();
  (void)kInit;
  randombytes_buf(out, size);
}

std::string hex(const std::uint8_t* bytes, std::size_t size) {
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 0xF]);
  }
  return out;
}

struct Generator {
  std::mutex mutex;
  std::int64_t last_ms = -1;
  std::uint16_t counter = 0;
};

Generator& generator() {
  static Generator g;
  return g;
}

std::uint16_t random_counter_seed() {
  std::uint16_t seed = 0;
  random_bytes(&seed, sizeof seed);
  // Start in the lower half so a burst within one millisecond has room to count up.
  return seed & 0x07FF;
}

}  // namespace

std::string new_uuid_v7() { return new_uuid_v7(SystemClock::instance()); }

namespace {

struct Stamp {
  std::int64_t ms;
  std::uint16_t counter;
};

// The next time field and counter for a clock reading of `ms`. REQUIRES: g.mutex held.
Stamp next_stamp(Generator& g, std::int64_t ms) {
  if (ms > g.last_ms) {
    g.last_ms = ms;
    g.counter = random_counter_seed();
  } else if (g.counter < 0x0FFF) {
    ms = g.last_ms;
    ++g.counter;
  } else {
    // Counter exhausted (or the clock went back): borrow the next millisecond to stay ordered.
    ms = ++g.last_ms;
    g.counter = random_counter_seed();
  }
  return Stamp{ms, g.counter};
}

std::string format_uuid_v7(Stamp stamp, const std::uint8_t* random8) {
  std::array<std::uint8_t, 16> b{};
  std::copy(random8, random8 + 8, b.data() + 8);
  const auto t = static_cast<std::uint64_t>(stamp.ms);
  for (int i = 0; i < 6; ++i) b[i] = static_cast<std::uint8_t>(t >> (40 - 8 * i));
  b[6] = static_cast<std::uint8_t>(0x70 | (stamp.counter >> 8));
  b[7] = static_cast<std::uint8_t>(stamp.counter & 0xFF);
  b[8] = static_cast<std::uint8_t>(0x80 | (b[8] & 0x3F));

  // Written in place, 8-4-4-4-12: an import takes hundreds of thousands of these.
  std::string id(36, '-');
  std::size_t at = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (at == 8 || at == 13 || at == 18 || at == 23) ++at;
    id[at++] = kHex[b[i] >> 4];
    id[at++] = kHex[b[i] & 0xF];
  }
  return id;
}

}  // namespace

std::string new_uuid_v7(const Clock& clock) {
  Stamp stamp;
  {
    Generator& g = generator();
    std::lock_guard lock(g.mutex);
    stamp = next_stamp(g, clock.now_ms());
  }
  std::array<std::uint8_t, 8> random{};
  random_bytes(random.data(), random.size());
  return format_uuid_v7(stamp, random.data());
}

std::vector<std::string> new_uuid_v7s(const Clock& clock, std::size_t count) {
  std::vector<Stamp> stamps(count);
  {
    Generator& g = generator();
    std::lock_guard lock(g.mutex);
    const std::int64_t now = clock.now_ms();
    for (Stamp& stamp : stamps) stamp = next_stamp(g, now);
  }
  // One draw of randomness for all: a draw is a system call.
  std::vector<std::uint8_t> random(count * 8);
  if (!random.empty()) random_bytes(random.data(), random.size());
  std::vector<std::string> ids;
  ids.reserve(count);
  for (std::size_t i = 0; i < count; ++i) ids.push_back(format_uuid_v7(stamps[i], random.data() + 8 * i));
  return ids;
}

std::string new_random_hex_id() {
  std::array<std::uint8_t, 16> b{};
  random_bytes(b.data(), b.size());
  return hex(b.data(), b.size());
}

std::int64_t uuid_v7_timestamp_ms(const std::string& id) {
  if (id.size() != 36 || id[8] != '-' || id[13] != '-' || id[14] != '7') return -1;
  std::int64_t ms = 0;
  for (char c : id.substr(0, 8) + id.substr(9, 4)) {
    const auto pos = std::string_view(kHex).find(c);
    if (pos == std::string_view::npos) return -1;
    ms = ms * 16 + static_cast<std::int64_t>(pos);
  }
  return ms;
}

}  // namespace lumapost
