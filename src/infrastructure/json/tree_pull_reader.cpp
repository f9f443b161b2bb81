/*
 * Walks an already parsed `Value` tree through the same pull calls as the text reader. `at_hand_`
 * points at the current value, and `open_` stacks each entered container with its next child and a
 * count of children taken. Only `end_array` reports a structural error.
 */
#include "infrastructure/json/pull_reader.h"

namespace lumapost::json {

std::expected<ValueKind, std::string> TreePullReader::peek() {
  switch (at_hand_->type()) {
    case Value::value_t::null: return ValueKind::kNull;
    case Value::value_t::boolean: return ValueKind::kBoolean;
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float: return ValueKind::kNumber;
    case Value::value_t::string: return ValueKind::kString;
    case Value::value_t::array: return ValueKind::kArray;
    case Value::value_t::object: return ValueKind::kObject;
    case Value::value_t::binary:
    case Value::value_t::discarded: break;  // never produced by the JSON reader
  }
  return std::unexpected(std::string("expected value"));
}

// Containers come back empty, as in the text reader; their children are reached through `enter`
// and the `next_` calls.
std::expected<Value, std::string> TreePullReader::read_scalar() {
  if (at_hand_->is_array()) return Value::array();
  if (at_hand_->is_object()) return Value::object();
  return *at_hand_;
}

DecodeStatus TreePullReader::enter() {
  open_.push_back({at_hand_, at_hand_->cbegin()});
  return {};
}

// Moves `at_hand_` to the next child so `peek` and `read_scalar` see it. Returns false and pops
// the container once every child is taken.
std::expected<bool, std::string> TreePullReader::next_member(std::string& name) {
  Open& open = open_.back();
  if (open.next == open.container->cend()) {
    open_.pop_back();
    return false;
  }
  name = open.next.key();
  at_hand_ = &*open.next;
  ++open.next;
  ++open.taken;
  return true;
}

std::expected<bool, std::string> TreePullReader::next_element() {
  Open& open = open_.back();
  if (open.next == open.container->cend()) {
    open_.pop_back();
    return false;
  }
  at_hand_ = &*open.next;
  ++open.next;
  ++open.taken;
  return true;
}

// Reports a decoder that stopped before the end. For example, 2 of 3 elements taken gives "2
// elements in sequence" with size 3, unless `length_fault_` asks for the command-argument wording.
DecodeStatus TreePullReader::end_array() {
  const Open open = open_.back();
  open_.pop_back();
  if (open.next == open.container->cend()) return {};
  if (length_fault_ == LengthFault::kCommandArgument) {
    return invalid_length(open.container->size(), "fewer elements in array");
  }
  const std::string expected = std::to_string(open.taken) + (open.taken == 1 ? " element" : " elements");
  return invalid_length(open.container->size(), expected + " in sequence");
}

}  // namespace lumapost::json
