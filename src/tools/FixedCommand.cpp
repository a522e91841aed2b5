/*
 * Evaluates one fixed-point operation given as text and prints its result. A table describes each
 * operation by name, argument names, argument kinds and a small function over the parsed values.
 * run_fixed_command finds the row, checks the argument count, parses each argument by its kind,
 * calls the function and prints whichever type comes back. A refusal writes to err and returns 2
 * before anything reaches out.
 */
#include "tools/FixedCommand.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>
#include <variant>

#include "sim/fixed/FixedMath.h"

namespace tools {

namespace {

using sim::Fixed;
using sim::FixedMath;
using sim::FixedVec2;

// One parsed argument. Only the member chosen by the operation's kind letter is filled in, so a
// table function must read d where its letter is 'd' and w where it is 'w'.
struct Arg {
  Fixed d;         // decimal arguments
  std::int64_t w;  // whole arguments
};
using Result = std::variant<Fixed, std::int64_t, bool, FixedVec2>;
using OpFn = Result (*)(const Arg* a);

// One operation. params and kinds describe the same arguments in the same order and must agree in
// number: powu has "a n" and "dw", a decimal a and a whole n. The length of kinds sets how many
// arguments are required, while params only serves messages. fn indexes its array without a bounds
// check and relies on that count.
struct Op {
  std::string_view name;
  std::string_view params;  // names for the usage text, one per argument
  std::string_view kinds;   // one letter per argument: 'd' decimal, 'w' whole number >= 0
  OpFn fn;
};

// clang-format off
constexpr std::array kOps = {
    Op{"add", "a b", "dd", [](const Arg* a) -> Result { return FixedMath::add(a[0].d, a[1].d); }},
    Op{"sub", "a b", "dd", [](const Arg* a) -> Result { return FixedMath::sub(a[0].d, a[1].d); }},
    Op{"mul", "a b", "dd", [](const Arg* a) -> Result { return FixedMath::mul(a[0].d, a[1].d); }},
    Op{"div", "a b", "dd", [](const Arg* a) -> Result { return FixedMath::div(a[0].d, a[1].d); }},
    Op{"abs", "a", "d", [](const Arg* a) -> Result { return FixedMath::abs(a[0].d); }},
    Op{"sign", "a", "d", [](const Arg* a) -> Result { return FixedMath::sign(a[0].d); }},
    Op{"round", "a", "d", [](const Arg* a) -> Result { return FixedMath::round(a[0].d); }},
    Op{"floor", "a", "d", [](const Arg* a) -> Result { return FixedMath::floor(a[0].d); }},
    Op{"gt", "a b", "dd", [](const Arg* a) -> Result { return FixedMath::gt(a[0].d, a[1].d); }},
    Op{"lt", "a b", "dd", [](const Arg* a) -> Result { return FixedMath::lt(a[0].d, a[1].d); }},
    Op{"ge", "a b", "dd", [](const Arg* a) -> Result { return FixedMath::ge(a[0].d, a[1].d); }},
    Op{"le", "a b", "dd", [](const Arg* a) -> Result { return FixedMath::le(a[0].d, a[1].d); }},
    Op{"eq", "a b", "dd", [](const Arg* a) -> Result { return FixedMath::eq(a[0].d, a[1].d); }},
    Op{"powu", "a n", "dw", [](const Arg* a) -> Result { return FixedMath::powu(a[0].d, a[1].w); }},
    Op{"lerp_string", "a b t", "ddd",
       [](const Arg* a) -> Result { return FixedMath::lerp_string(a[0].d, a[1].d, a[2].d); }},
    Op{"sqrt", "a", "d", [](const Arg* a) -> Result { return FixedMath::sqrt(a[0].d); }},
    Op{"sin", "a", "d", [](const Arg* a) -> Result { return FixedMath::sin(a[0].d); }},
    Op{"cos", "a", "d", [](const Arg* a) -> Result { return FixedMath::cos(a[0].d); }},
    Op{"atan2", "y x", "dd", [](const Arg* a) -> Result { return FixedMath::atan2(a[0].d, a[1].d); }},
    Op{"vec_len", "x y", "dd", [](const Arg* a) -> Result { return FixedMath::vec_len(a[0].d, a[1].d); }},
    Op{"vec_dist", "x1 y1 x2 y2", "dddd",
       [](const Arg* a) -> Result { return FixedMath::vec_dist(a[0].d, a[1].d, a[2].d, a[3].d); }},
    Op{"normalized_vec", "x y", "dd",
       [](const Arg* a) -> Result { return FixedMath::normalized_vec(a[0].d, a[1].d); }},
    Op{"normalized_vec_times", "x y l", "ddd",
       [](const Arg* a) -> Result { return FixedMath::normalized_vec_times(a[0].d, a[1].d, a[2].d); }},
    Op{"vec_mul", "x y s", "ddd", [](const Arg* a) -> Result { return FixedMath::vec_mul(a[0].d, a[1].d, a[2].d); }},
    Op{"vec_div", "x y s", "ddd", [](const Arg* a) -> Result { return FixedMath::vec_div(a[0].d, a[1].d, a[2].d); }},
    Op{"vec_add", "x1 y1 x2 y2", "dddd",
       [](const Arg* a) -> Result { return FixedMath::vec_add(a[0].d, a[1].d, a[2].d, a[3].d); }},
    Op{"vec_sub", "x1 y1 x2 y2", "dddd",
       [](const Arg* a) -> Result { return FixedMath::vec_sub(a[0].d, a[1].d, a[2].d, a[3].d); }},
    Op{"vec_to_angle", "x y", "dd", [](const Arg* a) -> Result { return FixedMath::vec_to_angle(a[0].d, a[1].d); }},
    Op{"angle_to_vec", "a", "d", [](const Arg* a) -> Result { return FixedMath::angle_to_vec(a[0].d); }},
    Op{"rotate_vec", "x y a", "ddd",
       [](const Arg* a) -> Result { return FixedMath::rotate_vec(a[0].d, a[1].d, a[2].d); }},
    Op{"deg2rad", "d", "d", [](const Arg* a) -> Result { return FixedMath::deg2rad(a[0].d); }},
    Op{"lerp_angle", "a b t", "ddd",
       [](const Arg* a) -> Result { return FixedMath::lerp_angle(a[0].d, a[1].d, a[2].d); }},
    Op{"angle_dist", "a b", "dd", [](const Arg* a) -> Result { return FixedMath::angle_dist(a[0].d, a[1].d); }},
};
// clang-format on

constexpr std::size_t kMaxArgs = 4;

// Shown when the operation is missing or unknown; a wrong argument count or value gets a message
// about that one operation instead.
void print_operations(std::ostream& err) {
  err << "usage: stillframe-sim fixed OP ARG...\noperations:\n";
  for (const Op& op : kOps) err << "  " << op.name << " " << op.params << "\n";
}

// The i-th name of a space-separated list.
std::string_view param_name(std::string_view params, std::size_t i) {
  // Each round drops one name and the space after it. For "x1 y1 x2 y2" and i = 2, two rounds
  // leave "x2 y2", and the text up to the next space is "x2". The last name has no space after it,
  // so substr takes the rest. i must be below the number of names.
  for (; i > 0; --i) params.remove_prefix(params.find(' ') + 1);
  return params.substr(0, params.find(' '));
}

std::optional<std::int64_t> parse_whole(std::string_view text) {
  std::int64_t n = 0;
  // from_chars skips no leading space and takes no plus sign, so " 3" and "+3" are refused.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Refuses text without a number, a number too large for 64 bits, anything left over ("3x" stops
  // at the x) and negative values.
  if (ec != std::errc() || end != text.data() + text.size() || n < 0) return std::nullopt;
  return n;
}

// Writes a result; std::visit picks the overload by the type held. A type added to Result needs
// its own overload here. A vector comes out as x and y with a space between them.
struct Printer {
  std::ostream& out;
  void operator()(Fixed f) const { out << f.to_string(); }
  void operator()(std::int64_t n) const { out << n; }
  void operator()(bool b) const { out << (b ? "true" : "false"); }
  void operator()(const FixedVec2& v) const { out << v.x.to_string() << " " << v.y.to_string(); }
};

}  // namespace

int run_fixed_command(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << "fixed: missing operation\n";
    print_operations(err);
    return 2;
  }
  const Op* op = nullptr;
  // Runs through the whole table without stopping, which gives one answer because the names are
  // distinct.
  for (const Op& candidate : kOps) {
    if (candidate.name == args[0]) op = &candidate;
  }
  if (op == nullptr) {
    err << "fixed: unknown operation \"" << args[0] << "\"\n";
    print_operations(err);
    return 2;
  }
  const std::size_t arity = op->kinds.size();
  // args[0] is the operation itself, so atan2 needs three entries: its name, y and x. The
  // subtraction cannot wrap, as an empty list was refused above.
  if (args.size() - 1 != arity) {
    err << "fixed: " << op->name << " takes " << arity << (arity == 1 ? " argument" : " arguments") << " ("
        << op->params << "), got " << args.size() - 1 << "\n";
    return 2;
  }
  // Has room for the widest operations, such as vec_dist with four arguments. An operation with
  // more needs a larger kMaxArgs, because the loop below writes up to the arity without checking
  // the array's size.
  std::array<Arg, kMaxArgs> values{};
  for (std::size_t i = 0; i < arity; ++i) {
    const std::string& text = args[i + 1];
    // Any kind letter other than 'w' is parsed as a decimal.
    if (op->kinds[i] == 'w') {
      std::optional<std::int64_t> n = parse_whole(text);
      if (!n) {
        err << "fixed: argument " << param_name(op->params, i) << " of " << op->name
            << " must be a whole number >= 0, got \"" << text << "\"\n";
        return 2;
      }
      values[i].w = *n;
    } else {
      std::optional<Fixed> d = Fixed::parse(text);
      if (!d) {
        err << "fixed: argument " << param_name(op->params, i) << " of " << op->name
            << " must be a decimal value, got \"" << text << "\"\n";
        return 2;
      }
      values[i].d = *d;
    }
  }
  // Reached only once every argument has parsed, so a bad last argument leaves no partial output.
  std::visit(Printer{out}, op->fn(values.data()));
  out << "\n";
  return 0;
}

}  // namespace tools
