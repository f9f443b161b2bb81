// Identifiers: UUID version 7 strings for every stored row, and 32-hex random identifiers for
// the few places that ask for them (phone identifiers copied by a contact merge).
//
// Thread-safe: generation is serialised so ids from one process sort by creation time, within
// and across milliseconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumapost {

class Clock;

// A new UUID version 7, hyphenated and lower case (36 characters), with the RFC variant.
// The 48-bit time field is the clock's milliseconds; the 12-bit `rand_a` field is a counter
// seeded at random each millisecond, so ids made in one millisecond still increase.
std::string new_uuid_v7();
std::string new_uuid_v7(const Clock& clock);
// `count` ids as `count` calls of new_uuid_v7(clock) within one clock reading would give them
// (increasing), for callers that make many rows at once: one lock, one draw of randomness.
std::vector<std::string> new_uuid_v7s(const Clock& clock, std::size_t count);

// 32 lower-case hexadecimal digits of 16 random bytes.
std::string new_random_hex_id();

// Milliseconds stored in a UUID version 7's time field; -1 when `id` is not one.
std::int64_t uuid_v7_timestamp_ms(const std::string& id);

}  // namespace lumapost
