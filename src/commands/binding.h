// CommandBinding: ties a command name to its wrapper. The wrapper of a command function
//   Result<R> name(const CommandEnv&)            (no argument), or
//   Result<R> name(const CommandEnv&, A argument)
// decodes the argument under the table row's key (the function does not run when it does not
// decode), calls the function and writes its result with write_json (a Status answers null), or
// its AppError as the channel's CommandError.
//
// Feature files list their bindings in one LP_COMMAND_BINDINGS, which defines the accessor
// commands/common/command_groups.h declares for the feature:
//   LP_COMMAND_BINDINGS(privacy_command_bindings, bind<&unlock_app>("unlock_app"),
//                       unbuilt<PinInput>("disable_app_lock"))
//
// Thread-safety: stateless.
#pragma once

#include <span>
#include <string_view>
#include <type_traits>

#include "commands/argument.h"
#include "commands/command_env.h"
#include "commands/command_error.h"
#include "commands/command_spec.h"
#include "commands/common/result_writer.h"
#include "commands/invoke.h"
#include "domain/app_error.h"

namespace lumapost {

InvokeReply dispatch_failure(std::string_view text);

// A command function's answer on the channel: its result's JSON text (null for a Status), or its
// error as the channel's CommandError.
template <typename R>
InvokeReply reply_from(Result<R> result) {
  if (!result) {
    return {InvokeReply::Kind::kCommandError, command_error_json(command_error_from_app_error(std::move(result).error()))};
  }
  if constexpr (std::is_void_v<R>) {
    return {InvokeReply::Kind::kResult, to_json_text(JsonNull{})};
  } else {
    return {InvokeReply::Kind::kResult, to_json_text(*result)};
  }
}

using CommandHandler = InvokeReply (*)(const CommandEnv&, const CommandSpec&, const ArgumentBody&);

struct CommandBinding {
  std::string_view name;
  CommandHandler handler;
  std::string_view arg_type;  // what the function decodes; checked against the table row
};

namespace internal {
template <typename F>
struct CommandFn;
template <typename R>
struct CommandFn<Result<R> (*)(const CommandEnv&)> {
  using Arg = void;
};
template <typename R, typename A>
struct CommandFn<Result<R> (*)(const CommandEnv&, A)> {
  using Arg = std::remove_cvref_t<A>;
};

template <auto Fn>
InvokeReply run_command(const CommandEnv& env, const CommandSpec& spec, const ArgumentBody& body) {
  using Arg = typename CommandFn<decltype(Fn)>::Arg;
  if constexpr (std::is_void_v<Arg>) {
    if (auto fault = argumentless_body_fault(spec.name, body)) return dispatch_failure(*fault);
    return reply_from(Fn(env));
  } else {
    auto argument = decode_command_argument<Arg>(spec.name, spec.arg_key, body);
    if (!argument) return dispatch_failure(argument.error());
    return reply_from(Fn(env, std::move(*argument)));
  }
}

// The result of an operation that is not built yet; never written.
struct Unbuilt {};
inline void write_json(json::JsonWriter& w, Unbuilt) { w.null(); }

inline Result<Unbuilt> unbuilt_command(const CommandEnv&) { return std::unexpected(AppError::internal("not implemented")); }
template <typename A>
Result<Unbuilt> unbuilt_command_with(const CommandEnv&, A) {
  return std::unexpected(AppError::internal("not implemented"));
}
}  // namespace internal

template <auto Fn>
CommandBinding bind(std::string_view name) {
  using Arg = typename internal::CommandFn<decltype(Fn)>::Arg;
  if constexpr (std::is_void_v<Arg>) {
    return {name, &internal::run_command<Fn>, {}};
  } else {
    return {name, &internal::run_command<Fn>, argument_type_name<Arg>()};
  }
}

// A command whose operation is not built yet: its argument is decoded as the real command will
// decode it, then it answers INTERNAL_ERROR "not implemented".
template <typename A = void>
CommandBinding unbuilt(std::string_view name) {
  if constexpr (std::is_void_v<A>) {
    return bind<&internal::unbuilt_command>(name);
  } else {
    return bind<&internal::unbuilt_command_with<A>>(name);
  }
}

}  // namespace lumapost

// Defines `std::span<const CommandBinding> Accessor()` over the rows, in namespace lumapost and
// outside the file's anonymous namespace (the rows may name its functions). The list is built on
// the first call (not constexpr: a record's name is read from its field table).
#define LP_COMMAND_BINDINGS(Accessor, ...)                               \
  std::span<const ::lumapost::CommandBinding> Accessor() {               \
    static const ::lumapost::CommandBinding kBindings[] = {__VA_ARGS__}; \
    return kBindings;                                                    \
  }
